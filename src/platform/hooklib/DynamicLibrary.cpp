#include "platform/hooklib/DynamicLibrary.h"

#include <dlfcn.h>

void *LoadLibraryFile(const char *path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void *LibraryProcedure(void *library, const char *name)
{
    return library ? dlsym(library, name) : nullptr;
}

void FreeLibraryHandle(void *library)
{
    if (library)
        dlclose(library);
}
