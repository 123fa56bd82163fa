// ActiveTransfers: the process-wide registry of running transfers. Only the
// newest transfer that still runs (the last entry) may use the display; when
// it ends, the one it overtook becomes the newest again.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>

namespace arvendel::transfer {

class ActiveTransfers {
  public:
    // Appends the id at the end.
    void Register(std::int32_t id);
    // True when the last entry equals the id; false when the registry is empty.
    bool IsNewest(std::int32_t id) const;
    // Removes every entry equal to the id.
    void Unregister(std::int32_t id);

  private:
    // The system runs one transfer at a time; the lock keeps the list whole
    // should transfers ever run on several threads at once.
    mutable std::mutex mutex_;
    std::list<std::int32_t> ids_;
};

// The process's registry, empty before the first transfer.
ActiveTransfers& TheActiveTransfers();

// Keeps an id registered for the lifetime of the object: the registration
// ends on every path out of a transfer.
class TransferRegistration {
  public:
    TransferRegistration(ActiveTransfers& registry, std::int32_t id);
    ~TransferRegistration();
    TransferRegistration(const TransferRegistration&) = delete;
    TransferRegistration& operator=(const TransferRegistration&) = delete;

  private:
    ActiveTransfers& registry_;
    std::int32_t id_;
};

}  // namespace arvendel::transfer
