/*
 * Hooks the bus's transmissions to a trace file named by the environment. The callback's copy of
 * the shared file pointer keeps the file open for as long as the callback exists.
 */
#include "trace_file.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace halvenmark::sim {

void trace_to_file_from_environment(device_bus& bus) {
    const char* path = std::getenv("HALVENMARK_SIM_TRACE");
    if (path == nullptr || *path == '\0') return;
    // The deleter checks for null because a shared_ptr built from a failed fopen still calls it.
    std::shared_ptr<std::FILE> file(std::fopen(path, "w"), [](std::FILE* f) {
        if (f != nullptr) std::fclose(f);
    });
    if (!file) {
        std::cerr << "halvenmark simulator: cannot write the trace " << path << std::endl;
        return;
    }
    bus.trace_transmissions([file](const std::string& serial, double end, std::string_view bytes) {
        std::string shown(bytes);
        // A char may be signed, so bytes from 0x80 up are negative and caught by the first test.
        // Tabs, CR and LF become '.' too, which keeps each trace line's tabs and newline
        // unambiguous.
        for (char& c : shown)
            if (c < 0x20 || c > 0x7e) c = '.';
        std::fprintf(file.get(), "%.6f\t%s\t%s\n", end, serial.c_str(), shown.c_str());
        // Flushed after every line, so the file is current while the simulation runs.
        std::fflush(file.get());
    });
}

}  // namespace halvenmark::sim
