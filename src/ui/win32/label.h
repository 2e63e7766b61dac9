// A text control drawn on the forms' white background: a label in one line or
// word-wrapped, or, with a click handler, a link with the hand cursor that a
// left press and release over it clicks.
#pragma once

#include "windows_api.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

enum class TextAlignment { Left, Center };

class TLabel {
  public:
    static constexpr const wchar_t* kClassName = L"QuorvelLabel";

    TLabel(HWND parent, std::wstring_view text, TextAlignment alignment = TextAlignment::Left,
           COLORREF color = RGB(0, 0, 0), bool wordWrap = false);
    ~TLabel();
    TLabel(const TLabel&) = delete;
    TLabel& operator=(const TLabel&) = delete;

    HWND Handle() const { return hwnd_; }
    std::wstring Text() const;
    // Redraws only when the text changes.
    void SetText(std::wstring_view text);
    HFONT Font() const { return font_; }
    // The font stays the caller's.
    void SetFont(HFONT font);
    COLORREF Color() const { return color_; }
    TextAlignment Alignment() const { return alignment_; }
    bool WordWrap() const { return wordWrap_; }
    // Position and size in the parent's client pixels.
    void SetBounds(int left, int top, int width, int height);
    // Moves the label and sizes it to its text in its font.
    void FitTo(int left, int top);

    // Set, the label is a link and this runs on its clicks.
    std::function<void()> OnClick;

    // Draws the label's face into any device context, its client area at (0, 0).
    void Paint(HDC dc) const;

  private:
    template <typename T> friend LRESULT CALLBACK ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    TextAlignment alignment_;
    COLORREF color_;
    bool wordWrap_;
    // A left press landed on the link and its release is still to come.
    bool pressed_ = false;
};

} // namespace quorvel
