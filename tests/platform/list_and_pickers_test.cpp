// The list view, the date picker, the combo box and the looks of labels, buttons and picture boxes,
// through real widgets offscreen: what code writes raises no event, what the user does raises one.
#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

#include "platform/color_picker.h"
#include "platform/combo_box.h"
#include "platform/date_picker.h"
#include "platform/dates.h"
#include "platform/list_view.h"
#include "platform/units.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"

namespace {

using platform::FaceEnd;
using platform::FrameLine;
using platform::ListRow;

// A window holding a three-column list, a date picker and a combo box, shared by the list, date
// and combo tests. Build is set before LoadWindow so the units exist once it returns. Each list
// event is recorded as a string together with the row that was current when it fired.
struct ListWindow {
  ListWindow() : window(platform::WindowDesign{.title = "列表", .width = 300, .height = 300}) {
    window.Build = [this] {
      // Widths are in pixels; the first test reads back 40 from the header's first section.
      list.Create(window, {.place = {10, 10, 250, 200},
                           .columns = {{"序号", 40, platform::Alignment::Left},
                                       {"标 题", 100, platform::Alignment::Right},
                                       {"日 期", 80, platform::Alignment::Right}}});
      picker.Create(window, {.place = {10, 220, 110, 25}});
      // Index 0 makes the first item current, so the combo test starts with that item as its Text.
      combo.Create(window, {.place = {130, 220, 110, 20}, .items = {"选择查询类别", "标题", "日期"}, .currentIndex = 0});
    };
    platform::LoadWindow(window, false);
    // The handlers are attached after loading, so nothing done while the units are built can reach
    // the event record.
    list.RowPicked = [this] { events.push_back("picked " + std::to_string(list.CurrentRow())); };
    list.DoubleClicked = [this] { events.push_back("double " + std::to_string(list.CurrentRow())); };
    list.ColumnHeaderClicked = [this](int c) { events.push_back("header " + std::to_string(c)); };
  }
  // The unload comes first, and the deferred deletes then run, so the Qt widgets are gone before
  // the next test builds its own window.
  ~ListWindow() {
    platform::UnloadWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  // qobject_cast gives null if the list's widget is not a QTreeView, so the tests that use it rely
  // on that type.
  QTreeView* view() const { return qobject_cast<QTreeView*>(list.widget()); }
  // The centre of the row's title cell: a click there lands on that row, well inside the 100-pixel
  // title column.
  QPoint RowPoint(int row) const { return view()->visualRect(view()->model()->index(row, 1)).center(); }
  // Rows are numbered from 1 and titled from t0, with item data 100 + i. For Fill(4), row 3 holds
  // "4", "t3" and 103, which the rewrite test finds at row 0 after reversing.
  void Fill(int n) {
    std::vector<ListRow> rows;
    for (int i = 0; i < n; ++i) {
      std::string title = "t";
      title += std::to_string(i);
      // A ListRow is its cell texts, one per column, followed by its item data.
      rows.push_back({{std::to_string(i + 1), title, "2012-1-1"}, 100 + i});
    }
    list.SetRows(std::move(rows));
  }

  platform::Window window;
  platform::ListView list;
  platform::DatePicker picker;
  platform::ComboBox combo;
  std::vector<std::string> events;
};

TEST(ListView, RowsCellsItemDataAndTitles) {
  ListWindow t;
  EXPECT_EQ(t.list.ColumnCount(), 3);
  EXPECT_EQ(t.view()->header()->sectionSize(0), 40);
  EXPECT_EQ(t.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("标 题"));
  // AppendRow sets only the first cell and returns the new row's index; the other cells start
  // empty.
  EXPECT_EQ(t.list.AppendRow("1", 539), 0);
  t.list.SetCellText(0, 1, "岚笺日记帮助");
  t.list.SetCellText(0, 2, "2009-1-24");
  EXPECT_EQ(t.list.AppendRow("2", 7), 1);
  EXPECT_EQ(t.list.RowCount(), 2);
  EXPECT_EQ(t.list.CellText(0, 1), "岚笺日记帮助");
  EXPECT_EQ(t.view()->model()->index(0, 2).data().toString(), QStringLiteral("2009-1-24"));
  EXPECT_EQ(t.list.CellText(1, 1), "");
  // A row past the end reads as an empty cell, and ItemData reads 0 for it, as checked next with
  // row 9.
  EXPECT_EQ(t.list.CellText(5, 1), "");  // outside the list
  EXPECT_EQ(t.list.ItemData(0), 539);
  EXPECT_EQ(t.list.ItemData(9), 0);
  t.list.SetItemData(1, 8);
  EXPECT_EQ(t.list.ItemData(1), 8);
  t.list.SetColumnTitle(2, "日 期↑");
  EXPECT_EQ(t.list.ColumnTitle(2), "日 期↑");
  EXPECT_EQ(t.view()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("日 期↑"));
  // Clearing the rows also clears the current row to -1, and like every write above it raises no
  // event.
  t.list.DeleteAllRows();
  EXPECT_EQ(t.list.RowCount(), 0);
  EXPECT_EQ(t.list.CurrentRow(), -1);
  EXPECT_TRUE(t.events.empty());
}

// The events traced below: each click raises "picked" even on the row that is already current,
// Down raises "picked 2", and the double click adds only "double 4". A click below the last row
// raises nothing.
TEST(ListView, TheUserPicksRowsByClickAndKeysCodeDoesNot) {
  ListWindow t;
  t.Fill(5);
  t.list.SetCurrentRow(2);
  EXPECT_EQ(t.list.CurrentRow(), 2);
  EXPECT_TRUE(t.events.empty());  // written by code
  // Two clicks on row 1 give two "picked 1" entries, so RowPicked does not wait for the row to
  // change.
  QTest::mouseClick(t.view()->viewport(), Qt::LeftButton, {}, t.RowPoint(1));
  QTest::mouseClick(t.view()->viewport(), Qt::LeftButton, {}, t.RowPoint(1));  // the current row again
  QTest::keyClick(t.view(), Qt::Key_Down);
  // A double click: press and release, then the second press as a double click, and its release.
  QTest::mouseClick(t.view()->viewport(), Qt::LeftButton, {}, t.RowPoint(4));
  QTest::mouseDClick(t.view()->viewport(), Qt::LeftButton, {}, t.RowPoint(4));
  QTest::mouseRelease(t.view()->viewport(), Qt::LeftButton, {}, t.RowPoint(4));
  QTest::mouseClick(t.view()->viewport(), Qt::LeftButton, {}, QPoint(20, 190));  // below the rows
  EXPECT_EQ(t.events, (std::vector<std::string>{"picked 1", "picked 1", "picked 2", "picked 4", "double 4"}));
}

// A click 10 pixels into a header section reports that section's column index.
TEST(ListView, HeaderClicksAreReportedAndTheListDoesNotSortItself) {
  ListWindow t;
  t.list.SetRows({{{"1", "b", ""}, 1}, {{"2", "a", ""}, 2}});
  QHeaderView* header = t.view()->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 10, 5));
  EXPECT_EQ(t.events, (std::vector<std::string>{"header 1", "header 2"}));
  // Row 0 still holds "b", so a header click leaves the row order to the handler.
  EXPECT_EQ(t.list.CellText(0, 1), "b");
}

TEST(ListView, RewritingRowsKeepsTheCurrentRowNumberAndReplacingThemClearsIt) {
  ListWindow t;
  t.Fill(4);
  t.list.SetCurrentRow(1);
  // The reversed copy is taken before the list changes, because Rows() reflects whatever the list
  // holds at the time.
  std::vector<ListRow> reversed(t.list.Rows().rbegin(), t.list.Rows().rend());
  // After the rewrite, row 1 still is current but now holds the row with data 102, and row 0 holds
  // data 103 and title t3.
  t.list.RewriteRows(reversed);
  EXPECT_EQ(t.list.CurrentRow(), 1);
  EXPECT_EQ(t.view()->currentIndex().row(), 1);
  EXPECT_EQ(t.list.ItemData(0), 103);
  EXPECT_EQ(t.view()->model()->index(0, 1).data().toString(), QStringLiteral("t3"));
  // SetRows replaces the rows and drops the current row, even though the new rows are the same as
  // the rewritten ones.
  t.list.SetRows(reversed);
  EXPECT_EQ(t.list.CurrentRow(), -1);
  EXPECT_FALSE(t.view()->currentIndex().isValid());
  EXPECT_TRUE(t.events.empty());
}

// Making a row current from code leaves the list where it is scrolled; EnsureRowVisible brings the row
// into view. The user's keys still scroll along with the current row.
TEST(ListView, ACurrentRowWrittenByCodeIsScrolledToOnlyWhenAsked) {
  ListWindow t;
  // Shown, so the viewport gets real geometry; processEvents then lets the view lay its rows out
  // before any are measured.
  t.window.SetVisible(true);
  t.Fill(100);
  QCoreApplication::processEvents();
  // A row counts as in view only when its whole title cell lies inside the viewport.
  const auto inView = [&t](int row) {
    return t.view()->viewport()->rect().contains(t.view()->visualRect(t.view()->model()->index(row, 1)));
  };
  ASSERT_TRUE(inView(0));
  // 100 rows cannot fit the 200-pixel list, so row 90 starts out of view.
  ASSERT_FALSE(inView(90));
  t.list.SetCurrentRow(90);
  EXPECT_EQ(t.list.CurrentRow(), 90);
  EXPECT_FALSE(inView(90));
  EXPECT_TRUE(inView(0));
  t.list.EnsureRowVisible(90);
  EXPECT_TRUE(inView(90));
  t.list.EnsureRowVisible(0);
  // Scrolling back to the top first means that row 91 can only come into view through the key,
  // while row 90 stays current.
  ASSERT_TRUE(inView(0));
  // The user moves down from row 90 with the keyboard: the list follows.
  t.view()->setFocus();
  QTest::keyClick(t.view(), Qt::Key_Down);
  EXPECT_EQ(t.list.CurrentRow(), 91);
  EXPECT_TRUE(inView(91));
}

TEST(ListView, RowsStayWithTheUnitWhenTheWindowIsGone) {
  ListWindow t;
  t.Fill(3);
  // With the window and its widgets destroyed, the rows live on in the unit, so reads, writes and
  // AppendRow keep working: the fourth row gets index 3.
  platform::DestroyWindow(t.window);
  testsupport::ProcessDeferredDeletes();
  EXPECT_EQ(t.list.RowCount(), 3);
  t.list.SetCellText(2, 1, "改");
  EXPECT_EQ(t.list.CellText(2, 1), "改");
  EXPECT_EQ(t.list.AppendRow("4", 9), 3);
}

TEST(DatePicker, CodeWritesRaiseNothingAndAPickedDayKeepsTheTimeOfDay) {
  ListWindow t;
  int changes = 0;
  t.picker.DateChanged = [&] { ++changes; };
  auto* edit = qobject_cast<QDateEdit*>(t.picker.widget());
  ASSERT_NE(edit, nullptr);
  // The picker's widget is a QDateEdit that opens a calendar.
  EXPECT_TRUE(edit->calendarPopup());
  // Made with the current date.
  EXPECT_EQ(platform::FormatEntryDate(t.picker.DateValue()), platform::FormatEntryDate(platform::GetNow()));
  t.picker.SetDateValue(platform::MakeDateTime(2012, 2, 5, 18, 0));
  EXPECT_EQ(edit->date(), QDate(2012, 2, 5));
  EXPECT_EQ(changes, 0);
  // Setting the date on the Qt widget stands in for the user's pick; SetDateValue above raised
  // nothing.
  edit->setDate(QDate(2009, 1, 24));  // as the user's pick does
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(platform::FormatEntryDate(t.picker.DateValue()), "2009-1-24");
  // The fraction of DateValue is the time of day: 18:00 is 18 / 24 = 0.75. The day picked through
  // the widget kept the 18:00 set above.
  EXPECT_NEAR(t.picker.DateValue() - std::floor(t.picker.DateValue()), 0.75, 1e-9);
}

TEST(ComboBox, ItemsCurrentIndexAndOnlyTheUsersChoiceRaisesAnEvent) {
  ListWindow t;
  int changes = 0;
  t.combo.SelectionChanged = [&] { ++changes; };
  EXPECT_EQ(t.combo.ItemCount(), 3);
  EXPECT_EQ(t.combo.CurrentIndex(), 0);
  EXPECT_EQ(t.combo.Text(), "选择查询类别");
  EXPECT_EQ(t.combo.ItemText(2), "日期");
  // An index past the last item reads as empty text.
  EXPECT_EQ(t.combo.ItemText(3), "");
  t.combo.SetCurrentIndex(2);
  EXPECT_EQ(qobject_cast<QComboBox*>(t.combo.widget())->currentIndex(), 2);
  EXPECT_EQ(changes, 0);
  qobject_cast<QComboBox*>(t.combo.widget())->setCurrentIndex(1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(t.combo.CurrentIndex(), 1);
  // An index outside the items leaves no item current: CurrentIndex gives -1 and Text gives an
  // empty string.
  t.combo.SetCurrentIndex(7);
  EXPECT_EQ(t.combo.CurrentIndex(), -1);
  EXPECT_EQ(t.combo.Text(), "");
}

// The colour of a unit's pixel as drawn.
QRgb PixelOf(QWidget* w, QPoint p) { return w->grab().toImage().pixel(p); }

// Colours are written 0xRRGGBB; each pixel read is masked with 0xFFFFFF to drop its alpha. In the
// 100 x 80 panel, the outer frame takes row 0 and column 99, and the inner line lies just inside
// it at row 1.
TEST(UnitLooks, FramedLabelFaceColouredButtonPictureBackAndLabelClicks) {
  platform::Window window(platform::WindowDesign{.width = 200, .height = 200});
  platform::Label panel;
  platform::Button button;
  platform::PictureBox picture;
  platform::TransparentLabel link;
  window.Build = [&] {
    panel.Create(window, {.place = {0, 0, 100, 80}, .backColor = 0xF4F4F7, .framed = true});
    // Equal top and bottom face colours give a solid face, so any pixel of it shows that one
    // colour.
    button.Create(window, {.place = {110, 10, 40, 24}, .caption = "新 建",
                           .faceTopColor = 0x000000, .faceBottomColor = 0x000000});
    picture.Create(window, {.place = {110, 50, 30, 30}, .backColor = 0x00FF00});
    link.Create(window, {.place = {10, 100, 60, 20}, .caption = "皮肤设置", .handCursor = true});
  };
  platform::LoadWindow(window, false);
  // Only the red channel of the panel's back colour 0xF4F4F7 is checked, at its centre.
  EXPECT_EQ(qRed(PixelOf(panel.widget(), {50, 40})), 0xF4);
  panel.SetFrameColor(FrameLine::OuterTopLeft, 0xFF8000);
  panel.SetFrameColor(FrameLine::OuterBottomRight, 0x0000FF);
  panel.SetFrameColor(FrameLine::Inner, 0x00FF00);
  EXPECT_EQ(panel.FrameColor(FrameLine::OuterTopLeft), 0xFF8000u);
  EXPECT_EQ(PixelOf(panel.widget(), {50, 0}) & 0xFFFFFF, 0xFF8000u);   // outer top
  EXPECT_EQ(PixelOf(panel.widget(), {99, 40}) & 0xFFFFFF, 0x0000FFu);  // outer right
  EXPECT_EQ(PixelOf(panel.widget(), {50, 1}) & 0xFFFFFF, 0x00FF00u);   // inner line
  EXPECT_EQ(PixelOf(button.widget(), {20, 20}) & 0xFFFFFF, 0x000000u);
  button.SetFaceColor(FaceEnd::Top, 0xFF8000);
  button.SetFaceColor(FaceEnd::Bottom, 0xFF8000);
  EXPECT_EQ(button.FaceColor(FaceEnd::Bottom), 0xFF8000u);
  EXPECT_EQ(PixelOf(button.widget(), {5, 12}) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(PixelOf(picture.widget(), {15, 15}) & 0xFFFFFF, 0x00FF00u);
  picture.SetBackColor(0x0000FF);
  EXPECT_EQ(picture.BackColor(), 0x0000FFu);
  EXPECT_EQ(PixelOf(picture.widget(), {15, 15}) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(link.widget()->cursor().shape(), Qt::PointingHandCursor);
  int clicks = 0;
  link.LeftButtonDown = [&] { ++clicks; };
  // Only the left button counts: the right click leaves clicks at 1.
  QTest::mouseClick(link.widget(), Qt::LeftButton);
  QTest::mouseClick(link.widget(), Qt::RightButton);
  EXPECT_EQ(clicks, 1);
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
}

// A 13 x 9 picture, half red and half blue, as PNG bytes.
platform::Bytes TwoColourPng() {
  // Columns 0 to 5 are red and 6 to 12 are blue. Every pixel is overwritten, so the transparent
  // fill never shows.
  QImage image(13, 9, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) image.setPixel(x, y, x < 6 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The PNG is copied byte for byte into the platform's byte type.
  return platform::Bytes(png.begin(), png.end());
}

// A 13-pixel-wide picture on a 30-pixel face leaves 17 spare, so it starts about 8 pixels in. Its
// red columns cover x 11 and its blue columns cover x 19, while x 3 stays the black face.
TEST(UnitLooks, AButtonShowsItsPictureCentredUntilItIsTakenAwayAndEachLoadStartsWithout) {
  platform::Window window(platform::WindowDesign{.width = 200, .height = 100});
  platform::Button button;
  window.Build = [&] {
    button.Create(window, {.place = {10, 10, 30, 22}, .caption = "口", .textColor = 0xFFFFFF,
                           .faceTopColor = 0x000000, .faceBottomColor = 0x000000});
  };
  platform::LoadWindow(window, false);
  const platform::Bytes picture = TwoColourPng();
  // The caption is cleared so that only the picture is drawn on the face.
  button.SetCaption("");
  button.SetPicture(picture);
  EXPECT_EQ(button.Picture(), picture);
  // Centred on the 30 x 22 face: its left half red, its right half blue.
  EXPECT_EQ(PixelOf(button.widget(), {11, 11}) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(PixelOf(button.widget(), {19, 11}) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(PixelOf(button.widget(), {3, 11}) & 0xFFFFFF, 0x000000u);
  // An empty picture takes the picture away, and the face shows through where it was.
  button.SetPicture({});
  EXPECT_TRUE(button.Picture().empty());
  EXPECT_EQ(PixelOf(button.widget(), {11, 11}) & 0xFFFFFF, 0x000000u);
  // A picture is set again before the window goes, so the checks after reloading show that a new
  // load starts without it and with the designed caption.
  button.SetPicture(picture);
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
  platform::LoadWindow(window, false);
  EXPECT_TRUE(button.Picture().empty());
  EXPECT_EQ(button.Caption(), "口");
  EXPECT_NE(PixelOf(button.widget(), {11, 11}) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(PixelOf(button.widget(), {19, 11}) & 0xFFFFFF, 0x0000FFu);
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
}

TEST(ColorPicker, ShowsItsColourCodeWritesRaiseNothingAndOnlyAConfirmedChoiceRaisesColorChanged) {
  platform::Window window(platform::WindowDesign{.width = 200, .height = 100});
  platform::ColorPicker picker;
  window.Build = [&] { picker.Create(window, {.place = {80, 20, 80, 24}, .color = 0x123456}); };
  platform::LoadWindow(window, false);
  std::vector<platform::Rgb> changes;
  // The handler records the picker's colour at the moment ColorChanged fires.
  picker.ColorChanged = [&] { changes.push_back(picker.Color()); };
  EXPECT_EQ(picker.Color(), 0x123456u);
  // The picker draws its colour on its face; the point 20, 12 lies inside the 80 x 24 unit.
  EXPECT_EQ(PixelOf(picker.widget(), {20, 12}) & 0xFFFFFF, 0x123456u);

  picker.SetColor(0xFF8000);
  EXPECT_EQ(PixelOf(picker.widget(), {20, 12}) & 0xFFFFFF, 0xFF8000u);
  EXPECT_TRUE(changes.empty());

  // The answers are used in order, one per dialog: green, cancel, green.
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerColorDialog(0x00FF00);
  dialogs.AnswerColorDialog(std::nullopt);
  dialogs.AnswerColorDialog(0x00FF00);
  QTest::mouseClick(picker.widget(), Qt::LeftButton);  // confirmed: green
  QTest::mouseClick(picker.widget(), Qt::LeftButton);  // cancelled
  QTest::mouseClick(picker.widget(), Qt::LeftButton);  // the same green again
  // A cancelled dialog raises nothing, while a confirmed one raises ColorChanged even when it
  // picks the colour already shown.
  EXPECT_EQ(changes, (std::vector<platform::Rgb>{0x00FF00, 0x00FF00}));
  EXPECT_EQ(picker.Color(), 0x00FF00u);
  EXPECT_EQ(PixelOf(picker.widget(), {20, 12}) & 0xFFFFFF, 0x00FF00u);
  // Asserted first, since the checks below index the recorded dialogs.
  ASSERT_EQ(dialogs.commonDialogs().size(), 3u);
  // Each dialog starts on the colour shown at the click.
  EXPECT_EQ(dialogs.commonDialogs()[0].kind, platform::CommonDialog::Kind::Color);
  // The first dialog opens on the colour that code set, and the second on the green confirmed by
  // the first.
  EXPECT_EQ(dialogs.commonDialogs()[0].color, 0xFF8000u);
  EXPECT_EQ(dialogs.commonDialogs()[1].color, 0x00FF00u);
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
}

}  // namespace
