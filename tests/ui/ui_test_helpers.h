// Shared helpers of the window tests.
#pragma once

#include <QLabel>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "about_box.h"
#include "desktop.h"
#include "link_label.h"
#include "main_form.h"
#include "results_grid.h"

namespace quorvel::test {

// Fills table cards 1.. from "Ah Kd 7c"; the rest become unread.
inline void SetCards(MainCore& core, const std::string& cards) {
    for (auto& card : core.TableCards) card = TKarta{};
    std::istringstream in(cards);
    std::string text;
    int k = 1;
    while (in >> text) {
        const auto parsed = ParseCard(text);
        ASSERT_TRUE(parsed) << text;
        core.TableCards[k].SetRank(parsed->rank);
        core.TableCards[k].SetSuit(parsed->suit);
        ++k;
    }
}

// Every visible text on screen equals the model's.
inline void ExpectScreenShowsModel(const TMainForm& form, const char* after) {
    SCOPED_TRACE(after);
    const WindowModel& view = form.Core().View;
    EXPECT_EQ(form.windowTitle().toStdString(), view.Caption);
    EXPECT_EQ(form.lblHand->text().toStdString(), view.lblHand);
    EXPECT_EQ(form.lblInfo->text().toStdString(), view.lblInfo);
    for (int col = 0; col < kGridCols; ++col)
        for (int row = 0; row < kGridRows; ++row)
            EXPECT_EQ(form.sg->Cells(col, row).toStdString(), view.Cells(col, row))
                << "cell " << col << "," << row;
}

// Records the addresses handed to the desktop instead of opening them.
struct UrlRecorder {
    std::vector<QUrl> opened;
    UrlRecorder() {
        SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~UrlRecorder() { SetUrlOpener({}); }
};

// Centre of a grid cell in grid coordinates.
inline QPoint CellCentre(const TResultsGrid& grid, int col, int row) {
    return grid.CellRect(col, row).center();
}

} // namespace quorvel::test
