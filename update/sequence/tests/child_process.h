// A program of the tests run as a child process that a test may kill at any
// moment, as a power cut or the task manager would end it.
#pragma once

#include <string>
#include <vector>

namespace arvendel::sequence::tests {

// The folder of the running test program, where the test helpers lie.
std::string TestProgramFolder();

class ChildProcess {
  public:
    // Starts `program` with `arguments`; the test fails when it cannot.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running();
    // Ends it at once, without a chance to tidy up, and waits for its end.
    void Kill();
    // Waits for its end; its exit status.
    int Wait();

  private:
    struct Handle;
    Handle* handle_;
};

}  // namespace arvendel::sequence::tests
