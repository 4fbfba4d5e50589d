// A system library opened at run time and the functions taken from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Opens `soname` (RTLD_NOW | RTLD_LOCAL: its own dependencies stay out of the program's
// global symbol scope) and fills each slot, a function pointer, with the function of its name.
// False, with the reason in `error`, when the library or any function is missing; the library
// then stays closed and no slot is set. An opened library is never closed: the functions live
// until the process ends.
bool OpenSharedLibrary(const char* soname, const std::vector<std::pair<const char*, void*>>& functions,
                       std::string* error);
