#pragma once

// The start of the program up to its event loop: every window made, the main
// window shown and drawn before the others are made, then its show work done.
void StartForms();
// Creates every window of the program, in the order the windows rely on: the
// main window, then the hidden ones.
void CreateForms();
// Deletes them in the reverse order, the main window last, and clears their
// pointers.
void DestroyForms();

// The program entry: one running copy per user; a second start hands over to
// the first and ends. Always returns 0.
int WinMain(int argc, char **argv);
