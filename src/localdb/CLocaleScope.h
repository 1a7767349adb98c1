#pragma once

// Runs the current thread in the "C" locale while it lives. libmdb prints numbers
// and dates through the C library, which follows the locale that QCoreApplication
// takes from the environment ("444,555", "21.09.1974" under German); the values of
// a database file must read the same on every machine.
class CLocaleScope
{
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    void *m_previous = nullptr;
#ifdef _WIN32
    int m_previousMode = 0;
#endif
};
