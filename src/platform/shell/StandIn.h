#pragma once

// The one stand-in of its kind (a recorder or a responder) that a test
// installs in place of a desktop service; empty while the real one serves.
template <class Function>
Function &StandIn()
{
    static Function standIn;
    return standIn;
}
