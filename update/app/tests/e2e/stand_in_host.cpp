// The stand-in for the host program in the end-to-end tests: it records that
// it was started, and when (milliseconds since the epoch), in the file
// "host-started" beside itself, and ends.
#include <chrono>
#include <fstream>
#include <string>

int main(int, char** argv) {
    std::string folder = argv[0];
    const auto last = folder.find_last_of("/\\");
    folder = last == std::string::npos ? std::string() : folder.substr(0, last + 1);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::ofstream(folder + "host-started") << now.count() << '\n';
    return 0;
}
