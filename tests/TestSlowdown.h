#pragma once

// A build with the sanitizers runs everything several times slower. Its tests
// are given PELORIN_TEST_SLOWDOWN (tests/CMakeLists.txt), and the limits a
// test holds against the clock or against the steadiness of a recording are
// widened by it; in a plain build the factor is 1 and every limit stands as
// written.

#include <QtGlobal>

inline int TestSlowdown()
{
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("PELORIN_TEST_SLOWDOWN", &ok);
    return ok && factor > 1 ? factor : 1;
}

// A time limit or a tolerance (milliseconds, seconds, frames), widened for a
// slow build.
template <typename Limit>
Limit Slowed(Limit limit)
{
    return limit * TestSlowdown();
}

// AddressSanitizer keeps freed memory in quarantine and gives it back late,
// so a process's resident size says nothing about leaks under it.
constexpr bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}
