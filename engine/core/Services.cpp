/*
 * Names service types readably and logs a missing service once per type, using the set of types
 * already reported.
 */
#include "engine/core/Services.h"

#include "engine/core/Log.h"

#include <cxxabi.h>
#include <cstdlib>

namespace engine {

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw name if demangling fails; the buffer is malloc'ed, hence the free.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

void Services::reportMissing(const std::type_info& type) {
    if (!reported_.insert(std::type_index(type)).second) return;
    Log::warning("no " + typeName(type) + " service is provided; its requests are skipped");
}

} // namespace engine
