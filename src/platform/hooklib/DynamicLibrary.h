#pragma once

// Libraries loaded at run time by file name, searched as the system searches
// (the executable's run path holds the program folder). Each load takes a
// reference; the library stays until every reference is released.

// The library's handle, or null when it cannot be loaded.
void *LoadLibraryByName(const char *fileName);

// The address of an exported procedure; null for a null handle or a missing name.
void *LibraryProcedure(void *library, const char *name);

// Releases one reference; a null handle is ignored.
void FreeLibraryHandle(void *library);
