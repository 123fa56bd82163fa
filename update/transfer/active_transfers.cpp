/*
 * Keeps the ids of running transfers in order of registration behind a mutex; a
 * TransferRegistration adds its id when built and removes it when destroyed.
 */
#include "active_transfers.h"

#include <algorithm>

namespace arvendel::transfer {

void ActiveTransfers::Register(std::int32_t id) {
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
}

bool ActiveTransfers::IsNewest(std::int32_t id) const {
    std::lock_guard lock(mutex_);
    return !ids_.empty() && ids_.back() == id;
}

void ActiveTransfers::Unregister(std::int32_t id) {
    std::lock_guard lock(mutex_);
    // With 1, 2, 3 registered, removing 2 leaves 3 the newest; removing 3 then makes 1 the newest.
    ids_.remove(id);
}

ActiveTransfers& TheActiveTransfers() {
    static ActiveTransfers registry;
    return registry;
}

TransferRegistration::TransferRegistration(ActiveTransfers& registry, std::int32_t id)
    : registry_(registry), id_(id) {
    registry_.Register(id_);
}

TransferRegistration::~TransferRegistration() {
    registry_.Unregister(id_);
}

}  // namespace arvendel::transfer
