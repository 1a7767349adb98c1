#include "localdb/CLocaleScope.h"

#ifdef _WIN32
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#else
#include <clocale>
#include <locale.h>
#endif

#ifdef _WIN32
// Windows has no per-thread locale object; the thread is switched to its own
// locale, set to "C" and switched back.
CLocaleScope::CLocaleScope()
{
    m_previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char *current = std::setlocale(LC_ALL, nullptr);
    m_previous = current ? _strdup(current) : nullptr;
    std::setlocale(LC_ALL, "C");
}

CLocaleScope::~CLocaleScope()
{
    if (m_previous) {
        std::setlocale(LC_ALL, static_cast<const char *>(m_previous));
        std::free(m_previous);
    }
    _configthreadlocale(m_previousMode);
}
#else
namespace {
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}
} // namespace

CLocaleScope::CLocaleScope()
{
    if (const locale_t c = cLocale())
        m_previous = uselocale(c);
}

CLocaleScope::~CLocaleScope()
{
    if (m_previous)
        uselocale(static_cast<locale_t>(m_previous));
}
#endif
