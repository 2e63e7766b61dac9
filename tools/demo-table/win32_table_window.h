// The table window on Windows: the layout of table_layout.h drawn into a
// back buffer (GDI text, shapes shaded pixel by pixel as Qt shades them) with
// the card bitmaps copied in unscaled, where Quorvel captures them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dealer.h"
#include "deck_files.h"
#include "table/client_profile.h"

// After the platform headers: wingdi.h makes CLR_INVALID a macro.
#include <windows.h>

namespace quorvel::demo {

class TableWindow {
  public:
    TableWindow(const Deck& deck, const ClientProfile& client, bool playMoney);
    ~TableWindow();
    TableWindow(const TableWindow&) = delete;
    TableWindow& operator=(const TableWindow&) = delete;

    // Makes the window with this title (UTF-8) and shows the current state;
    // returns once the screen holds it. False, with the reason in error,
    // when the window or its buffer cannot be made.
    bool Open(const std::string& title, std::string& error);
    HWND Window() const { return hwnd_; }

    // Shows the state; returns once the screen holds it.
    void Show(const TableState& state);

    // Calls step every ms milliseconds, from the message loop.
    void StartSteps(int ms, std::function<void()> step);

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void KeepClientSize();

    void DrawBackground();
    void Render();
    void DrawSeat(int seat);
    void DrawCard(const RgbImage& image, int stripLeft, int stripTop);
    void Label(const std::string& text, int left, int top, int width, int height, HFONT font,
               std::uint32_t colour, int letterSpacing = 0);
    HFONT Font(int pixels, bool bold);
    void Present();

    const Deck& deck_;
    const ClientProfile& client_;
    bool playMoney_;
    TableState state_;
    std::function<void()> step_;

    HWND hwnd_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr; // the back buffer, top row first, 0x00RRGGBB
    std::vector<std::uint32_t> background_;
    struct FontEntry {
        int pixels;
        bool bold;
        HFONT font;
    };
    std::vector<FontEntry> fonts_;
};

} // namespace quorvel::demo
