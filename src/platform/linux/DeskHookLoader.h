#pragma once

#include "deskhook/deskhook.h"
#include "platform/DeskHook.h"

#include <QLibrary>
#include <QString>

namespace notavo {

// The desktop library (libdeskhook.so), loaded on first use. When the file or one of its
// functions is missing, SetDeskHook returns false, the other calls do nothing, and
// loadError() says why. The library draws in this program's QApplication, so it is loaded
// into it and never unloaded.
class TDeskHookLoader final : public IDeskHook
{
public:
    // path: the library file; empty: libdeskhook.so beside the program.
    explicit TDeskHookLoader(const QString &path = QString());

    QString path() const { return m_library.fileName(); }
    // Empty while the library is usable (or not tried yet).
    QString loadError() const { return m_error; }

    quintptr GetDesktopListView() override;
    quintptr FindActiveDesktop() override;
    bool SetDeskHook(quintptr window) override;
    void SetShowClock(bool show) override;
    void SetShowDesktopWallPaper(bool show) override;
    void SetEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) override;
    void SetEssayFont(const DeskLogFont &font) override;
    void SetEssay(int index, const QString &line) override;
    void SetEssayCount(int count) override;
    void SetEssayAligment(int alignment, int margin) override;

private:
    // Loads and resolves once; whether the functions are there.
    bool resolve();

    QLibrary m_library;
    bool m_tried = false;
    bool m_loaded = false;
    QString m_error;
    DeskHookSetDeskHookFn m_setDeskHook = nullptr;
    DeskHookSetShowClockFn m_setShowClock = nullptr;
    DeskHookSetShowDesktopWallPaperFn m_setShowDesktopWallPaper = nullptr;
    DeskHookSetEssayColorFn m_setEssayColor = nullptr;
    DeskHookSetEssayFontFn m_setEssayFont = nullptr;
    DeskHookSetEssayFn m_setEssay = nullptr;
    DeskHookSetEssayCountFn m_setEssayCount = nullptr;
    DeskHookSetEssayAligmentFn m_setEssayAligment = nullptr;
};

} // namespace notavo
