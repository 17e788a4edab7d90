#pragma once

// The one stand-in (a recorder or a responder) that a test installs in place
// of a desktop service; empty while the real one serves. Each service has a
// slot of its own, keyed by its tag: two services whose stand-ins have the
// same function type still never share one.
//   struct SoundStandIn { using Function = SoundRecorder; };
template <class Tag>
typename Tag::Function &StandIn()
{
    static typename Tag::Function standIn;
    return standIn;
}
