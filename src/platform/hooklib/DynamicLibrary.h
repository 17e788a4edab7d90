#pragma once

// Libraries loaded at run time from a file given by its full path, so that
// nothing depends on how the system searches for libraries. Each load takes a
// reference; the library stays until every reference is released.

// The library's handle, or null when it cannot be loaded.
void *LoadLibraryFile(const char *path);

// The address of an exported procedure; null for a null handle or a missing name.
void *LibraryProcedure(void *library, const char *name);

// Releases one reference; a null handle is ignored.
void FreeLibraryHandle(void *library);
