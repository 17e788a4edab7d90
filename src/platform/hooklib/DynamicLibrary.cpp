#include "platform/hooklib/DynamicLibrary.h"

#include <dlfcn.h>

void *LoadLibraryByName(const char *fileName)
{
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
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
