#pragma once

// The one table between X key symbols, Qt keys and Windows virtual-key codes,
// with the English key name the system gives each code. Each row is
// VIRTUAL_KEY(code, X key symbol, Qt key, name); the first row of a code gives
// its name, later rows of the same code are further symbols that produce it
// (the keypad without Num Lock, the shifted US punctuation). The includer
// defines VIRTUAL_KEY; Qt::Key names are left for it to spell, so the hook
// library reads this file without Qt.

#include <X11/keysym.h>

// A symbol of the number pad (XK_KP_Space to XK_KP_Equal).
constexpr bool IsKeypadKeySym(unsigned long keySym)
{
    return keySym >= XK_KP_Space && keySym <= XK_KP_Equal;
}

#define VIRTUAL_KEY_TABLE \
    VIRTUAL_KEY(0x08, XK_BackSpace, Key_Backspace, "Backspace") \
    VIRTUAL_KEY(0x09, XK_Tab, Key_Tab, "Tab") \
    VIRTUAL_KEY(0x09, XK_ISO_Left_Tab, Key_Backtab, "Tab") \
    VIRTUAL_KEY(0x0C, XK_KP_Begin, Key_Clear, "Num 5") \
    VIRTUAL_KEY(0x0D, XK_Return, Key_Return, "Enter") \
    VIRTUAL_KEY(0x0D, XK_KP_Enter, Key_Enter, "Num Enter") \
    VIRTUAL_KEY(0x10, XK_Shift_L, Key_Shift, "Shift") \
    VIRTUAL_KEY(0x10, XK_Shift_R, Key_Shift, "Shift") \
    VIRTUAL_KEY(0x11, XK_Control_L, Key_Control, "Ctrl") \
    VIRTUAL_KEY(0x11, XK_Control_R, Key_Control, "Ctrl") \
    VIRTUAL_KEY(0x12, XK_Alt_L, Key_Alt, "Alt") \
    VIRTUAL_KEY(0x12, XK_Alt_R, Key_Alt, "Alt") \
    VIRTUAL_KEY(0x12, XK_Meta_L, Key_Alt, "Alt") \
    VIRTUAL_KEY(0x13, XK_Pause, Key_Pause, "Pause") \
    VIRTUAL_KEY(0x14, XK_Caps_Lock, Key_CapsLock, "Caps Lock") \
    VIRTUAL_KEY(0x1B, XK_Escape, Key_Escape, "Esc") \
    VIRTUAL_KEY(0x20, XK_space, Key_Space, "Space") \
    VIRTUAL_KEY(0x21, XK_Prior, Key_PageUp, "Page Up") \
    VIRTUAL_KEY(0x21, XK_KP_Prior, Key_PageUp, "Page Up") \
    VIRTUAL_KEY(0x22, XK_Next, Key_PageDown, "Page Down") \
    VIRTUAL_KEY(0x22, XK_KP_Next, Key_PageDown, "Page Down") \
    VIRTUAL_KEY(0x23, XK_End, Key_End, "End") \
    VIRTUAL_KEY(0x23, XK_KP_End, Key_End, "End") \
    VIRTUAL_KEY(0x24, XK_Home, Key_Home, "Home") \
    VIRTUAL_KEY(0x24, XK_KP_Home, Key_Home, "Home") \
    VIRTUAL_KEY(0x25, XK_Left, Key_Left, "Left") \
    VIRTUAL_KEY(0x25, XK_KP_Left, Key_Left, "Left") \
    VIRTUAL_KEY(0x26, XK_Up, Key_Up, "Up") \
    VIRTUAL_KEY(0x26, XK_KP_Up, Key_Up, "Up") \
    VIRTUAL_KEY(0x27, XK_Right, Key_Right, "Right") \
    VIRTUAL_KEY(0x27, XK_KP_Right, Key_Right, "Right") \
    VIRTUAL_KEY(0x28, XK_Down, Key_Down, "Down") \
    VIRTUAL_KEY(0x28, XK_KP_Down, Key_Down, "Down") \
    VIRTUAL_KEY(0x2C, XK_Print, Key_Print, "Print Screen") \
    VIRTUAL_KEY(0x2D, XK_Insert, Key_Insert, "Insert") \
    VIRTUAL_KEY(0x2D, XK_KP_Insert, Key_Insert, "Insert") \
    VIRTUAL_KEY(0x2E, XK_Delete, Key_Delete, "Delete") \
    VIRTUAL_KEY(0x2E, XK_KP_Delete, Key_Delete, "Delete") \
    VIRTUAL_KEY(0x30, XK_0, Key_0, "0") \
    VIRTUAL_KEY(0x31, XK_1, Key_1, "1") \
    VIRTUAL_KEY(0x32, XK_2, Key_2, "2") \
    VIRTUAL_KEY(0x33, XK_3, Key_3, "3") \
    VIRTUAL_KEY(0x34, XK_4, Key_4, "4") \
    VIRTUAL_KEY(0x35, XK_5, Key_5, "5") \
    VIRTUAL_KEY(0x36, XK_6, Key_6, "6") \
    VIRTUAL_KEY(0x37, XK_7, Key_7, "7") \
    VIRTUAL_KEY(0x38, XK_8, Key_8, "8") \
    VIRTUAL_KEY(0x39, XK_9, Key_9, "9") \
    VIRTUAL_KEY(0x41, XK_a, Key_A, "A") \
    VIRTUAL_KEY(0x41, XK_A, Key_A, "A") \
    VIRTUAL_KEY(0x42, XK_b, Key_B, "B") \
    VIRTUAL_KEY(0x42, XK_B, Key_B, "B") \
    VIRTUAL_KEY(0x43, XK_c, Key_C, "C") \
    VIRTUAL_KEY(0x43, XK_C, Key_C, "C") \
    VIRTUAL_KEY(0x44, XK_d, Key_D, "D") \
    VIRTUAL_KEY(0x44, XK_D, Key_D, "D") \
    VIRTUAL_KEY(0x45, XK_e, Key_E, "E") \
    VIRTUAL_KEY(0x45, XK_E, Key_E, "E") \
    VIRTUAL_KEY(0x46, XK_f, Key_F, "F") \
    VIRTUAL_KEY(0x46, XK_F, Key_F, "F") \
    VIRTUAL_KEY(0x47, XK_g, Key_G, "G") \
    VIRTUAL_KEY(0x47, XK_G, Key_G, "G") \
    VIRTUAL_KEY(0x48, XK_h, Key_H, "H") \
    VIRTUAL_KEY(0x48, XK_H, Key_H, "H") \
    VIRTUAL_KEY(0x49, XK_i, Key_I, "I") \
    VIRTUAL_KEY(0x49, XK_I, Key_I, "I") \
    VIRTUAL_KEY(0x4A, XK_j, Key_J, "J") \
    VIRTUAL_KEY(0x4A, XK_J, Key_J, "J") \
    VIRTUAL_KEY(0x4B, XK_k, Key_K, "K") \
    VIRTUAL_KEY(0x4B, XK_K, Key_K, "K") \
    VIRTUAL_KEY(0x4C, XK_l, Key_L, "L") \
    VIRTUAL_KEY(0x4C, XK_L, Key_L, "L") \
    VIRTUAL_KEY(0x4D, XK_m, Key_M, "M") \
    VIRTUAL_KEY(0x4D, XK_M, Key_M, "M") \
    VIRTUAL_KEY(0x4E, XK_n, Key_N, "N") \
    VIRTUAL_KEY(0x4E, XK_N, Key_N, "N") \
    VIRTUAL_KEY(0x4F, XK_o, Key_O, "O") \
    VIRTUAL_KEY(0x4F, XK_O, Key_O, "O") \
    VIRTUAL_KEY(0x50, XK_p, Key_P, "P") \
    VIRTUAL_KEY(0x50, XK_P, Key_P, "P") \
    VIRTUAL_KEY(0x51, XK_q, Key_Q, "Q") \
    VIRTUAL_KEY(0x51, XK_Q, Key_Q, "Q") \
    VIRTUAL_KEY(0x52, XK_r, Key_R, "R") \
    VIRTUAL_KEY(0x52, XK_R, Key_R, "R") \
    VIRTUAL_KEY(0x53, XK_s, Key_S, "S") \
    VIRTUAL_KEY(0x53, XK_S, Key_S, "S") \
    VIRTUAL_KEY(0x54, XK_t, Key_T, "T") \
    VIRTUAL_KEY(0x54, XK_T, Key_T, "T") \
    VIRTUAL_KEY(0x55, XK_u, Key_U, "U") \
    VIRTUAL_KEY(0x55, XK_U, Key_U, "U") \
    VIRTUAL_KEY(0x56, XK_v, Key_V, "V") \
    VIRTUAL_KEY(0x56, XK_V, Key_V, "V") \
    VIRTUAL_KEY(0x57, XK_w, Key_W, "W") \
    VIRTUAL_KEY(0x57, XK_W, Key_W, "W") \
    VIRTUAL_KEY(0x58, XK_x, Key_X, "X") \
    VIRTUAL_KEY(0x58, XK_X, Key_X, "X") \
    VIRTUAL_KEY(0x59, XK_y, Key_Y, "Y") \
    VIRTUAL_KEY(0x59, XK_Y, Key_Y, "Y") \
    VIRTUAL_KEY(0x5A, XK_z, Key_Z, "Z") \
    VIRTUAL_KEY(0x5A, XK_Z, Key_Z, "Z") \
    VIRTUAL_KEY(0x5B, XK_Super_L, Key_Meta, "Left Windows") \
    VIRTUAL_KEY(0x5C, XK_Super_R, Key_Meta, "Right Windows") \
    VIRTUAL_KEY(0x5D, XK_Menu, Key_Menu, "Application") \
    VIRTUAL_KEY(0x60, XK_KP_0, Key_0, "Num 0") \
    VIRTUAL_KEY(0x61, XK_KP_1, Key_1, "Num 1") \
    VIRTUAL_KEY(0x62, XK_KP_2, Key_2, "Num 2") \
    VIRTUAL_KEY(0x63, XK_KP_3, Key_3, "Num 3") \
    VIRTUAL_KEY(0x64, XK_KP_4, Key_4, "Num 4") \
    VIRTUAL_KEY(0x65, XK_KP_5, Key_5, "Num 5") \
    VIRTUAL_KEY(0x66, XK_KP_6, Key_6, "Num 6") \
    VIRTUAL_KEY(0x67, XK_KP_7, Key_7, "Num 7") \
    VIRTUAL_KEY(0x68, XK_KP_8, Key_8, "Num 8") \
    VIRTUAL_KEY(0x69, XK_KP_9, Key_9, "Num 9") \
    VIRTUAL_KEY(0x6A, XK_KP_Multiply, Key_Asterisk, "Num *") \
    VIRTUAL_KEY(0x6B, XK_KP_Add, Key_Plus, "Num +") \
    VIRTUAL_KEY(0x6D, XK_KP_Subtract, Key_Minus, "Num -") \
    VIRTUAL_KEY(0x6E, XK_KP_Decimal, Key_Period, "Num Del") \
    VIRTUAL_KEY(0x6F, XK_KP_Divide, Key_Slash, "Num /") \
    VIRTUAL_KEY(0x70, XK_F1, Key_F1, "F1") \
    VIRTUAL_KEY(0x71, XK_F2, Key_F2, "F2") \
    VIRTUAL_KEY(0x72, XK_F3, Key_F3, "F3") \
    VIRTUAL_KEY(0x73, XK_F4, Key_F4, "F4") \
    VIRTUAL_KEY(0x74, XK_F5, Key_F5, "F5") \
    VIRTUAL_KEY(0x75, XK_F6, Key_F6, "F6") \
    VIRTUAL_KEY(0x76, XK_F7, Key_F7, "F7") \
    VIRTUAL_KEY(0x77, XK_F8, Key_F8, "F8") \
    VIRTUAL_KEY(0x78, XK_F9, Key_F9, "F9") \
    VIRTUAL_KEY(0x79, XK_F10, Key_F10, "F10") \
    VIRTUAL_KEY(0x7A, XK_F11, Key_F11, "F11") \
    VIRTUAL_KEY(0x7B, XK_F12, Key_F12, "F12") \
    VIRTUAL_KEY(0x7C, XK_F13, Key_F13, "F13") \
    VIRTUAL_KEY(0x7D, XK_F14, Key_F14, "F14") \
    VIRTUAL_KEY(0x7E, XK_F15, Key_F15, "F15") \
    VIRTUAL_KEY(0x7F, XK_F16, Key_F16, "F16") \
    VIRTUAL_KEY(0x80, XK_F17, Key_F17, "F17") \
    VIRTUAL_KEY(0x81, XK_F18, Key_F18, "F18") \
    VIRTUAL_KEY(0x82, XK_F19, Key_F19, "F19") \
    VIRTUAL_KEY(0x83, XK_F20, Key_F20, "F20") \
    VIRTUAL_KEY(0x84, XK_F21, Key_F21, "F21") \
    VIRTUAL_KEY(0x85, XK_F22, Key_F22, "F22") \
    VIRTUAL_KEY(0x86, XK_F23, Key_F23, "F23") \
    VIRTUAL_KEY(0x87, XK_F24, Key_F24, "F24") \
    VIRTUAL_KEY(0x90, XK_Num_Lock, Key_NumLock, "Num Lock") \
    VIRTUAL_KEY(0x91, XK_Scroll_Lock, Key_ScrollLock, "Scroll Lock") \
    VIRTUAL_KEY(0xA0, 0, Key_unknown, "Shift") \
    VIRTUAL_KEY(0xA1, 0, Key_unknown, "Right Shift") \
    VIRTUAL_KEY(0xA2, 0, Key_unknown, "Ctrl") \
    VIRTUAL_KEY(0xA3, 0, Key_unknown, "Right Ctrl") \
    VIRTUAL_KEY(0xA4, 0, Key_unknown, "Alt") \
    VIRTUAL_KEY(0xA5, 0, Key_unknown, "Right Alt") \
    VIRTUAL_KEY(0xBA, XK_semicolon, Key_Semicolon, ";") \
    VIRTUAL_KEY(0xBB, XK_equal, Key_Equal, "=") \
    VIRTUAL_KEY(0xBC, XK_comma, Key_Comma, ",") \
    VIRTUAL_KEY(0xBD, XK_minus, Key_Minus, "-") \
    VIRTUAL_KEY(0xBE, XK_period, Key_Period, ".") \
    VIRTUAL_KEY(0xBF, XK_slash, Key_Slash, "/") \
    VIRTUAL_KEY(0xC0, XK_grave, Key_QuoteLeft, "`") \
    VIRTUAL_KEY(0xDB, XK_bracketleft, Key_BracketLeft, "[") \
    VIRTUAL_KEY(0xDC, XK_backslash, Key_Backslash, "\\") \
    VIRTUAL_KEY(0xDD, XK_bracketright, Key_BracketRight, "]") \
    VIRTUAL_KEY(0xDE, XK_apostrophe, Key_Apostrophe, "'") \
    VIRTUAL_KEY(0xBA, XK_colon, Key_Colon, ";") \
    VIRTUAL_KEY(0xBB, XK_plus, Key_Plus, "=") \
    VIRTUAL_KEY(0xBC, XK_less, Key_Less, ",") \
    VIRTUAL_KEY(0xBD, XK_underscore, Key_Underscore, "-") \
    VIRTUAL_KEY(0xBE, XK_greater, Key_Greater, ".") \
    VIRTUAL_KEY(0xBF, XK_question, Key_Question, "/") \
    VIRTUAL_KEY(0xC0, XK_asciitilde, Key_AsciiTilde, "`") \
    VIRTUAL_KEY(0xDB, XK_braceleft, Key_BraceLeft, "[") \
    VIRTUAL_KEY(0xDC, XK_bar, Key_Bar, "\\") \
    VIRTUAL_KEY(0xDD, XK_braceright, Key_BraceRight, "]") \
    VIRTUAL_KEY(0xDE, XK_quotedbl, Key_QuoteDbl, "'") \
    VIRTUAL_KEY(0x30, XK_parenright, Key_ParenRight, "0") \
    VIRTUAL_KEY(0x31, XK_exclam, Key_Exclam, "1") \
    VIRTUAL_KEY(0x32, XK_at, Key_At, "2") \
    VIRTUAL_KEY(0x33, XK_numbersign, Key_NumberSign, "3") \
    VIRTUAL_KEY(0x34, XK_dollar, Key_Dollar, "4") \
    VIRTUAL_KEY(0x35, XK_percent, Key_Percent, "5") \
    VIRTUAL_KEY(0x36, XK_asciicircum, Key_AsciiCircum, "6") \
    VIRTUAL_KEY(0x37, XK_ampersand, Key_Ampersand, "7") \
    VIRTUAL_KEY(0x38, XK_asterisk, Key_Asterisk, "8") \
    VIRTUAL_KEY(0x39, XK_parenleft, Key_ParenLeft, "9")
