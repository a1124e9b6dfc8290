// The main window at work, through its real widgets offscreen, on a diary in a temporary folder, with a
// stand-in for the editor's document and scripted dialogs: the start-up, the entry list and its
// queries, the entry form, the pictures, saving, changing, deleting and sorting.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/skin_settings.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"
#include "resources/program_resources.h"
#include "store/diary_store.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "workspace/entry_pictures.h"
#include "workspace/main_window.h"

namespace {

using platform::Answer;
using platform::Bytes;
using platform::FaceEnd;
using platform::FrameLine;
using workspace::EntryList;
using workspace::EntryPictures;

constexpr std::int32_t kHelpEntry = 539;  // the template's one entry, "岚笺日记帮助", 2009-1-24

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    resources::LoadProgramResources();
    ASSERT_TRUE(diary.OpenAtStart().ok());
    main = std::make_unique<workspace::MainWindow>(diary);
    auto& m = *main;
    // The editor's document: a text here. Bringing the mirror up to date copies it there, as the editor
    // does.
    m.document.Html = [this]() -> std::optional<std::string> {
      ++documentReads;
      if (documentUnreadable) return std::nullopt;
      return documentHtml;
    };
    m.document.SetHtml = [this](const std::string& html) { documentHtml = html; };
    m.document.SetBrowseMode = [this](bool browse) { browseMode = browse; };
    m.document.SyncHtmlMirror = [this] {
      ++mirrorSyncs;
      if (documentUnreadable) return false;
      if (syncCopiesDocument) main->htmlMirror.Set(documentHtml);
      return true;
    };
    // The draft file's handler.
    m.htmlMirror.Changed = [this](const std::string& html) { draftWrites.push_back(html); };
    // The window alone, without the login its Created handler runs first.
    m.window.Created = [this] { main->PrepareForWork(); };
  }
  void TearDown() override {
    if (main) platform::UnloadWindow(main->window);
    main.reset();
    testsupport::ProcessDeferredDeletes();
  }
  // Loads the window and shows it, as an accepted login does.
  void Load() {
    platform::LoadWindow(main->window, false);
    ASSERT_TRUE(main->window.IsLoaded());
    main->window.SetVisible(true);
  }

  workspace::EntryForm& form() { return main->entryForm; }
  EntryList& entries() { return main->entryList; }
  workspace::EntryCommands& commands() { return main->entryCommands; }
  platform::ListView& list() { return main->entryList.list; }
  QTreeView* view() { return qobject_cast<QTreeView*>(list().widget()); }

  std::int32_t Add(const std::string& title, const std::string& date, const std::string& html = "<p>x</p>",
                   const std::string& music = "") {
    const jet::Result<std::int32_t> id = diary.InsertEntry({.title = title,
                                                            .date = date,
                                                            .musicPath = music,
                                                            .html = html,
                                                            .mood = EntryPictures::BuiltInPicture("高兴"),
                                                            .weather = EntryPictures::BuiltInPicture("雨")});
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : 0;
  }
  // The rows as "number title date id" lines.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int r = 0; r < list().RowCount(); ++r) {
      out.push_back(list().CellText(r, 0) + " " + list().CellText(r, 1) + " " + list().CellText(r, 2) + " " +
                    std::to_string(list().ItemData(r)));
    }
    return out;
  }
  std::vector<std::int32_t> ListedIds() {
    std::vector<std::int32_t> ids;
    for (int r = 0; r < list().RowCount(); ++r) ids.push_back(list().ItemData(r));
    return ids;
  }
  int RowOf(std::int32_t id) {
    for (int r = 0; r < list().RowCount(); ++r) {
      if (list().ItemData(r) == id) return r;
    }
    return -1;
  }
  void Click(platform::Unit& unit) { QTest::mouseClick(unit.widget(), Qt::LeftButton); }
  // The user clicks the row (which opens its entry).
  void ClickRow(int row) {
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                      view()->visualRect(view()->model()->index(row, 1)).center());
  }
  void ClickHeader(int column) {
    QHeaderView* h = view()->header();
    if (h->sectionSize(column) < 10) {
      emit h->sectionClicked(column);  // the one-pixel column: too narrow to hit beside its resize grip
      return;
    }
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, 5));
  }
  void Type(platform::EditBox& box, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(box.widget());
    edit->clear();
    edit->insert(QString::fromStdString(text));  // Chinese as an input method gives it
  }
  std::vector<std::string> Messages(const testsupport::ScriptedDialogs& dialogs) {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.messageBoxes()) texts.push_back(box.text);
    return texts;
  }
  std::string Today() { return platform::FormatEntryDate(platform::GetNow()); }

  testsupport::TempFolder folder;
  store::DiaryStore diary{folder.path()};
  std::unique_ptr<workspace::MainWindow> main;
  std::string documentHtml;
  bool browseMode = false;
  int documentReads = 0;
  int mirrorSyncs = 0;
  bool syncCopiesDocument = true;
  bool documentUnreadable = false;  // the editor does not give its document (its page does not answer)
  std::vector<std::string> draftWrites;
};

// --- Start-up

TEST_F(Workspace, StartUpPreparesTheFormTheSkinTheDialogsAndTheTrayButListsNothing) {
  Load();
  auto& m = *main;
  EXPECT_EQ(platform::ReadWholeFile(folder.file("Skin.ini")), platform::ToBytes(frame::DefaultSkinText()));
  EXPECT_EQ(m.background.Picture(), frame::DefaultSkinPicture());
  EXPECT_EQ(m.background.Mode(), frame::PictureMode::Stretch);
  EXPECT_EQ(m.editingPanel.FrameColor(FrameLine::OuterTopLeft), 0xFF8000u);
  EXPECT_EQ(m.closeButton.FaceColor(FaceEnd::Bottom), 0xFF8000u);
  EXPECT_EQ(form().pictures.moodPicture.BackColor(), 0xFF8000u);
  EXPECT_EQ(form().pictures.Mood(), EntryPictures::BuiltInPicture("发呆"));
  EXPECT_EQ(form().pictures.Weather(), EntryPictures::BuiltInPicture("晴"));
  EXPECT_EQ(form().entryDate, Today());
  EXPECT_EQ(platform::FormatEntryDate(form().datePicker.DateValue()), Today());
  for (const platform::CommonDialog* d : {&m.musicDialog, &m.spareDialog, &m.flashDialog}) {
    EXPECT_EQ(d->initialFolder, folder.path());
  }
  EXPECT_EQ(m.musicDialog.filter, "*.mp3|*.mp3|所有文件|*.*");
  EXPECT_EQ(m.spareDialog.filter, "");
  EXPECT_EQ(m.flashDialog.filter, "*.swf|*.swf");
  // A flash file name typed without an extension gets ".swf"; the other two add none.
  EXPECT_EQ(m.flashDialog.defaultExtension, "swf");
  EXPECT_EQ(m.musicDialog.defaultExtension, "");
  EXPECT_EQ(m.spareDialog.defaultExtension, "");
  EXPECT_EQ(m.trayIcon.Tip(), "岚笺日记本");
  EXPECT_TRUE(m.trayIcon.icon() != nullptr);
  // The diary holds an entry, the list shows none until a reload.
  EXPECT_EQ(list().RowCount(), 0);
  EXPECT_EQ(EntryList::kCategoryPrompt, entries().categoryBox.CurrentIndex());
  EXPECT_EQ(entries().queryBox.Text(), "");
  EXPECT_TRUE(draftWrites.empty());  // no draft: the mirror is left alone
}

// The start-up's steps in their order, each doing its own part and nothing of a later one: after the
// k-th step exactly the first k effects are there.
TEST_F(Workspace, TheStartUpStepsRunInTheirOrderEachDoingItsOwnPart) {
  const std::string draft = "<p>草稿</p>";
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), platform::ToBytes(draft)));
  main->window.Created = nullptr;  // the window alone: the steps are run one by one below
  Load();
  auto& m = *main;
  form().entryDate = "";
  const std::vector<std::pair<std::string, std::function<bool()>>> effects = {
      {"registrations", [&] { return m.anchorLayout.records().size() == 19u; }},
      {"skin",
       [&] {
         return platform::FileExists(folder.file("Skin.ini")) &&
                m.background.Picture() == frame::DefaultSkinPicture() &&
                m.editingPanel.FrameColor(FrameLine::OuterTopLeft) == 0xFF8000u &&
                m.closeButton.FaceColor(FaceEnd::Bottom) == 0xFF8000u;
       }},
      {"pictures",
       [&] {
         return form().pictures.Mood() == EntryPictures::BuiltInPicture("发呆") &&
                form().pictures.Weather() == EntryPictures::BuiltInPicture("晴");
       }},
      {"date", [&] { return form().entryDate == Today(); }},
      {"dialogs",
       [&] {
         return m.musicDialog.initialFolder == folder.path() && m.spareDialog.initialFolder == folder.path() &&
                m.flashDialog.initialFolder == folder.path();
       }},
      {"tray", [&] { return m.trayIcon.icon() != nullptr; }},
      {"draft", [&] { return m.htmlMirror.Get() == draft && documentHtml == draft; }},
  };
  const auto done = [&] {
    std::vector<std::string> names;
    for (const auto& [name, there] : effects) {
      if (there()) names.push_back(name);
    }
    return names;
  };
  EXPECT_EQ(done(), std::vector<std::string>{});
  const std::vector<workspace::MainWindow::StartUpStep> steps = m.StartUpSteps();
  ASSERT_EQ(steps.size(), effects.size());
  std::vector<std::string> expected;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    EXPECT_EQ(steps[k].name, effects[k].first);
    steps[k].run();
    expected.push_back(effects[k].first);
    EXPECT_EQ(done(), expected) << "after " << steps[k].name;
  }
  EXPECT_TRUE(list().RowCount() == 0);  // no step fills the list
}

TEST_F(Workspace, EveryVisibleUnitStandsAtItsPlaceWithItsText) {
  Load();
  auto& m = *main;
  struct Case {
    platform::Unit* unit;
    QRect place;
    const char* text;  // nullptr: no text to check
  };
  auto& f = form();
  auto& e = entries();
  auto& c = commands();
  const Case cases[] = {
      {&m.editingPanel, {160, 152, 838, 536}, ""},
      {&e.list, {167, 328, 190, 354}, nullptr},
      {&m.divider, {355, 200, 8, 482}, ""},
      {&m.userSettingsLink, {16, 466, 50, 20}, "用户设置"},
      {&m.skinSettingsLink, {88, 466, 50, 20}, "皮肤设置"},
      {&m.usageHelpLink, {16, 504, 50, 20}, "使用帮助"},
      {&m.onlineToolsLink, {88, 504, 50, 20}, "在线工具"},
      {&m.forumLink, {16, 540, 50, 20}, "官方论坛"},
      {&m.aboutLink, {87, 540, 50, 20}, "关于日记"},
      {&m.userNameLabel, {3, 418, 155, 32}, "岚\n笺\n日\n记\n本"},
      {&m.diarySiteLink, {48, 614, 50, 12}, "官方网站"},
      {&m.liteEditionLink, {40, 584, 64, 20}, "下载精简版"},
      {&m.leftStrip, {-1, 0, 5, 690}, ""},
      {&m.rightStrip, {996, 0, 5, 690}, ""},
      {&m.topStrip, {-2, 0, 999, 5}, ""},
      {&m.bottomLeftStrip, {3, 683, 157, 10}, ""},
      {&m.minimizeButton, {906, 5, 30, 22}, "-"},
      {&m.maximizeButton, {936, 5, 30, 22}, "口"},
      {&m.closeButton, {966, 5, 30, 22}, "Χ"},
      {&f.newButton, {182, 170, 35, 25}, "新 建"},
      {&m.printButton, {238, 170, 35, 25}, "打 印"},
      {&c.deleteButton, {297, 170, 35, 25}, "删 除"},
      {&e.queryGroup, {168, 200, 190, 72}, nullptr},
      {&e.categoryBox, {182, 217, 110, 20}, nullptr},
      {&e.reloadButton, {310, 219, 32, 22}, "刷新"},
      {&e.queryBox, {182, 244, 110, 20}, nullptr},
      {&e.queryButton, {310, 242, 32, 22}, "查询"},
      {&e.calendarGroup, {168, 271, 190, 60}, nullptr},
      {&e.calendarCaption, {313, 296, 24, 16}, "日历"},
      {&e.calendar, {182, 292, 110, 25}, nullptr},
      {&f.titleCaption, {384, 174, 32, 12}, "标题："},
      {&f.titleBox, {424, 168, 160, 25}, nullptr},
      {&f.dateCaption, {596, 174, 32, 12}, "日期："},
      {&f.datePicker, {635, 168, 106, 25}, nullptr},
      {&f.pictures.weatherCaption, {754, 174, 32, 12}, "天气："},
      {&f.pictures.weatherPicture, {795, 164, 38, 30}, nullptr},
      {&f.pictures.weatherClickArea, {795, 164, 38, 30}, ""},
      {&f.pictures.moodCaption, {852, 174, 32, 12}, "心情："},
      {&f.pictures.moodPicture, {895, 164, 35, 30}, nullptr},
      {&f.pictures.moodClickArea, {895, 166, 35, 30}, ""},
      {&c.saveButton, {900, 202, 35, 24}, "保 存"},
      {&c.changeButton, {940, 202, 35, 24}, "修 改"},
  };
  for (const Case& k : cases) {
    ASSERT_NE(k.unit->widget(), nullptr);
    SCOPED_TRACE(k.unit->widget()->metaObject()->className());
    SCOPED_TRACE(k.text ? k.text : "");
    EXPECT_EQ(k.unit->widget()->geometry(), k.place);
    EXPECT_TRUE(k.unit->widget()->isVisible());
    if (!k.text) continue;
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(k.unit->widget())) shown = label->text();
    if (auto* button = qobject_cast<QPushButton*>(k.unit->widget())) shown = button->text();
    EXPECT_EQ(shown, QString::fromUtf8(k.text));
    // A caption fits its unit: nothing of it is cut off.
    if (!shown.isEmpty() && !shown.contains('\n')) {
      const QFontMetrics metrics(k.unit->widget()->font());
      EXPECT_LE(metrics.horizontalAdvance(shown), k.place.width());
    }
  }
  // The tips of the buttons.
  EXPECT_EQ(f.newButton.widget()->toolTip(), QStringLiteral("新建日记"));
  EXPECT_EQ(c.saveButton.widget()->toolTip(), QStringLiteral("添加新日记"));
  EXPECT_EQ(c.changeButton.widget()->toolTip(), QStringLiteral("修改后保存"));
  EXPECT_EQ(c.deleteButton.widget()->toolTip(), QStringLiteral("删除日记"));
  EXPECT_EQ(m.printButton.widget()->toolTip(), QStringLiteral("日记打印"));
  EXPECT_EQ(e.queryButton.widget()->toolTip(), QStringLiteral("查询日记"));
  EXPECT_EQ(e.reloadButton.widget()->toolTip(), QStringLiteral("显示全部日记"));
  EXPECT_EQ(m.minimizeButton.widget()->toolTip(), QStringLiteral("最小化"));
  EXPECT_EQ(m.maximizeButton.widget()->toolTip(), QStringLiteral("最大化"));
  // The category box's items and the list's columns.
  auto* combo = qobject_cast<QComboBox*>(e.categoryBox.widget());
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("选择查询类别"));
  EXPECT_EQ(combo->itemText(3), QStringLiteral("内容"));
  EXPECT_EQ(list().ColumnTitle(0), "序号");
  EXPECT_EQ(list().ColumnTitle(1), "标 题");
  EXPECT_EQ(list().ColumnTitle(2), "日 期");
  EXPECT_EQ(view()->header()->sectionSize(0), 1);
  EXPECT_EQ(view()->header()->sectionSize(1), 85);
  EXPECT_EQ(view()->header()->sectionSize(2), 80);
}

TEST_F(Workspace, TheUnitsThatFollowTheWindowAreRegisteredInOrderWithTheOtherFeaturesUnits) {
  // The other features' units, as their builders make them.
  QPointer<QWidget> editor, toolbar, advert;
  main->parts.push_back([&](platform::Window& w) {
    editor = new QWidget(w.widget());
    editor->setGeometry(353, 212, 639, 470);
    toolbar = new QWidget(w.widget());
    toolbar->setGeometry(358, 201, 634, 25);
    advert = new QWidget(w.widget());
    advert->setGeometry(0, 656, 300, 60);
  });
  main->EditorUnit = [&] { return editor.data(); };
  main->ToolbarUnit = [&] { return toolbar.data(); };
  main->AdvertPaneUnit = [&] { return advert.data(); };
  Load();
  auto& m = *main;
  const std::vector<QWidget*> want = {
      m.editingPanel.widget(),   list().widget(),         editor,                   m.divider.widget(),
      toolbar,                   m.userSettingsLink.widget(), m.skinSettingsLink.widget(), m.usageHelpLink.widget(),
      m.onlineToolsLink.widget(), m.forumLink.widget(),   m.aboutLink.widget(),     m.userNameLabel.widget(),
      m.diarySiteLink.widget(),  m.liteEditionLink.widget(), m.leftStrip.widget(),  m.rightStrip.widget(),
      m.topStrip.widget(),       advert,                  m.bottomLeftStrip.widget(), m.minimizeButton.widget(),
      m.maximizeButton.widget(), m.closeButton.widget()};
  const auto& records = m.anchorLayout.records();
  ASSERT_EQ(records.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(records[i].unit.data(), want[i]) << i;
  // Measured where the window was designed: the panel stretches, 关闭 keeps its gap to the right edge.
  EXPECT_EQ(records[0].leftOffset, 160);
  EXPECT_EQ(records[0].rightGap, 3);
  EXPECT_EQ(records[17].bottomGap, -28);  // the advert pane reaches below the window
  // The saving buttons stay above the toolbar that spans their row.
  EXPECT_EQ(m.window.widget()->childAt(917, 214), commands().saveButton.widget());
  m.window.widget()->resize(1201, 788);
  EXPECT_EQ(m.editingPanel.widget()->geometry(), QRect(160, 152, 1038, 636));
  EXPECT_EQ(list().widget()->geometry(), QRect(167, 328, 190, 454));
  EXPECT_EQ(editor->geometry(), QRect(353, 212, 839, 570));
  EXPECT_EQ(m.closeButton.widget()->geometry().right() + 1, 1201 - 5);
  // The entry form keeps its place.
  EXPECT_EQ(form().titleBox.widget()->geometry(), QRect(424, 168, 160, 25));
  m.window.widget()->resize(1001, 688);
  EXPECT_EQ(m.closeButton.widget()->geometry(), QRect(966, 5, 30, 22));
}

TEST_F(Workspace, WithoutTheOtherFeaturesTheirUnitsAreLeftOut) {
  Load();
  EXPECT_EQ(main->anchorLayout.records().size(), 19u);
}

TEST_F(Workspace, TheDraftComesBackIntoTheMirrorAndTheEditor) {
  const std::string draft = "<p>没写完的日记</p>";
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), platform::ToBytes(draft)));
  Load();
  EXPECT_EQ(main->htmlMirror.Get(), draft);
  EXPECT_EQ(documentHtml, draft);
  EXPECT_EQ(draftWrites, std::vector<std::string>{draft});
}

// --- The list and its queries

TEST_F(Workspace, AReloadListsEveryEntryNumberedFromOneAndClearsTheForm) {
  const std::int32_t a = Add("春游", "2012-2-25");
  const std::int32_t b = Add("秋思", "2012-10-1");
  Load();
  form().titleBox.SetText("写了一半");
  documentHtml = "<p>半</p>";
  form().pictures.ChooseMood("愤怒");
  form().openedEntryId = a;
  Click(entries().reloadButton);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 岚笺日记帮助 2009-1-24 539", "2 春游 2012-2-25 " + std::to_string(a),
                                              "3 秋思 2012-10-1 " + std::to_string(b)}));
  EXPECT_EQ(list().CurrentRow(), -1);
  EXPECT_EQ(form().titleBox.Text(), "");
  EXPECT_EQ(documentHtml, "");
  EXPECT_EQ(form().pictures.Mood(), EntryPictures::DefaultMood());
  EXPECT_EQ(form().openedEntryId, a);  // the entry opened last stays
  // A second fill numbers from 1 again.
  ASSERT_TRUE(diary.DeleteEntry(kHelpEntry).ok());
  entries().ReloadAllEntries();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 春游 2012-2-25 " + std::to_string(a),
                                              "2 秋思 2012-10-1 " + std::to_string(b)}));
  // An empty table: an empty list and no message.
  testsupport::ScriptedDialogs dialogs;
  ASSERT_TRUE(diary.DeleteEntry(a).ok());
  ASSERT_TRUE(diary.DeleteEntry(b).ok());
  entries().ReloadAllEntries();
  EXPECT_EQ(list().RowCount(), 0);
  EXPECT_TRUE(dialogs.messageBoxes().empty());
}

TEST_F(Workspace, QueriesByCategoryListWhatTheyFindAndLeaveTheForm) {
  const std::int32_t spring = Add("春天的日记", "2012-1-1", "<p>樱花</p>");
  const std::int32_t quote = Add("It's mine", "2012-1-15", "<p>Zebra</p>");
  const std::int32_t october = Add("十月", "2012-10-1", "<p>樱花 again</p>");
  Load();
  struct Case {
    int category;
    std::string text;
    std::vector<std::int32_t> want;
  };
  const Case cases[] = {
      {EntryList::kCategoryTitle, "日记", {kHelpEntry, spring}},
      {EntryList::kCategoryTitle, "'", {quote}},
      {EntryList::kCategoryTitle, "' or 1=1 or '", {}},
      {EntryList::kCategoryDate, "2012-1-1", {spring, quote}},
      {EntryList::kCategoryContent, "樱花", {spring, october}},
      {EntryList::kCategoryContent, "zebra", {quote}},
      {EntryList::kCategoryTitle, "[日记", {}},  // no pattern: nothing, and no message
      {EntryList::kCategoryPrompt, "5", {}},       // the prompt names no field
  };
  form().titleBox.SetText("留着");
  testsupport::ScriptedDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    entries().ReloadAllEntries();  // something listed before each query
    form().titleBox.SetText("留着");
    entries().categoryBox.SetCurrentIndex(c.category);
    Type(entries().queryBox, c.text);
    Click(entries().queryButton);
    EXPECT_EQ(ListedIds(), c.want);
    EXPECT_EQ(form().titleBox.Text(), "留着");
  }
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  // Enter in the query text runs the query; another key does not.
  entries().categoryBox.SetCurrentIndex(EntryList::kCategoryTitle);
  Type(entries().queryBox, "十月");
  QTest::keyClick(entries().queryBox.widget(), Qt::Key_A);
  EXPECT_EQ(ListedIds(), (std::vector<std::int32_t>{}));
  Type(entries().queryBox, "十月");
  QTest::keyClick(entries().queryBox.widget(), Qt::Key_Return);
  EXPECT_EQ(ListedIds(), (std::vector<std::int32_t>{october}));
}

TEST_F(Workspace, AnEmptyQueryTextIsRefusedAndTheRowsStay) {
  Load();
  entries().ReloadAllEntries();
  testsupport::ScriptedDialogs dialogs;
  entries().categoryBox.SetCurrentIndex(EntryList::kCategoryTitle);
  Click(entries().queryButton);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "请输入要查询的内容！");
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Stop);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("提示"));
  EXPECT_EQ(ListedIds(), (std::vector<std::int32_t>{kHelpEntry}));
  // A text of blanks is a text.
  Type(entries().queryBox, " ");
  Click(entries().queryButton);
  EXPECT_EQ(dialogs.messageBoxes().size(), 1u);
}

TEST_F(Workspace, APickedCalendarDateListsTheEntriesOfThatDate) {
  const std::int32_t first = Add("元旦", "2012-1-1");
  const std::int32_t tenth = Add("十日", "2012-1-10");
  const std::int32_t nineteenth = Add("十九日", "2012-1-19");
  Add("二日", "2012-1-2");
  Load();
  auto* edit = qobject_cast<QDateEdit*>(entries().calendar.widget());
  ASSERT_NE(edit, nullptr);
  edit->setDate(QDate(2012, 1, 1));  // the user's pick
  EXPECT_EQ(entries().categoryBox.CurrentIndex(), EntryList::kCategoryDate);
  EXPECT_EQ(entries().queryBox.Text(), "2012-1-1");
  EXPECT_EQ(ListedIds(), (std::vector<std::int32_t>{first, tenth, nineteenth}));
}

// --- The entry form

TEST_F(Workspace, OpeningAnEntryShowsItInBrowseModeAndKeepsItsStoredDate) {
  const std::int32_t id = Add("春游", "2012-2-25", "<p>春天</p>", folder.file("无.mp3"));
  Load();
  entries().ReloadAllEntries();
  form().datePicker.SetDateValue(platform::MakeDateTime(2011, 5, 5));
  ClickRow(RowOf(id));
  EXPECT_EQ(form().titleBox.Text(), "春游");
  EXPECT_EQ(form().openedEntryId, id);
  EXPECT_EQ(form().entryDate, "2012-2-25");
  EXPECT_EQ(form().musicPath.Get(), folder.file("无.mp3"));
  EXPECT_EQ(documentHtml, "<p>春天</p>");
  EXPECT_EQ(form().pictures.Mood(), EntryPictures::BuiltInPicture("高兴"));
  EXPECT_EQ(form().pictures.Weather(), EntryPictures::BuiltInPicture("雨"));
  EXPECT_TRUE(browseMode);
  // The date box is back at today; the entry keeps its date.
  EXPECT_EQ(platform::FormatEntryDate(form().datePicker.DateValue()), Today());
  // The list, the mirror and the draft are left alone.
  EXPECT_EQ(list().CurrentRow(), RowOf(id));
  EXPECT_TRUE(draftWrites.empty());
  // A reload now: form cleared, the date text from the date box (today), the id and the mode stay.
  entries().ReloadAllEntries();
  EXPECT_EQ(form().entryDate, Today());
  EXPECT_EQ(form().openedEntryId, id);
  EXPECT_TRUE(browseMode);
  EXPECT_EQ(form().musicPath.Get(), "");
}

TEST_F(Workspace, AnEntryWithEmptyPicturesOpensWithEmptyBoxes) {
  const jet::Result<std::int32_t> id = diary.InsertEntry({.title = "空", .date = "2012-2-5", .html = "<p>a</p>"});
  ASSERT_TRUE(id.ok());
  Load();
  entries().ReloadAllEntries();
  ClickRow(RowOf(*id));
  EXPECT_TRUE(form().pictures.Mood().empty());
  EXPECT_TRUE(form().pictures.Weather().empty());
  // Opening with no current row does nothing.
  list().SetCurrentRow(-1);
  form().titleBox.SetText("别动");
  entries().OpenSelectedEntryOnDoubleClick();
  EXPECT_EQ(form().titleBox.Text(), "别动");
  // Nor does opening a row whose entry something else has removed meanwhile.
  ASSERT_TRUE(diary.DeleteEntry(*id).ok());
  ClickRow(RowOf(*id));
  EXPECT_EQ(form().titleBox.Text(), "别动");
  EXPECT_EQ(form().openedEntryId, *id);  // from the opening before
}

TEST_F(Workspace, OpeningPlaysTheEntrysMusicAHundredTimes) {
  // A few silent MP3 frames.
  Bytes mp3;
  for (int i = 0; i < 40; ++i) {
    const std::uint8_t header[] = {0xFF, 0xFB, 0x90, 0xC4};
    mp3.insert(mp3.end(), header, header + 4);
    mp3.insert(mp3.end(), 413, 0);
  }
  const std::string song = folder.file("春.mp3");
  ASSERT_TRUE(platform::WriteWholeFile(song, mp3));
  const std::int32_t withMusic = Add("有歌", "2012-2-5", "<p>a</p>", song);
  const std::int32_t without = Add("无歌", "2012-2-6");
  Load();
  entries().ReloadAllEntries();
  ClickRow(RowOf(withMusic));
  EXPECT_EQ(main->music.PlayingPath(), song);
  EXPECT_EQ(main->music.PlayCount(), 100);
  ClickRow(RowOf(without));
  EXPECT_EQ(main->music.PlayingPath(), "");
  ClickRow(RowOf(withMusic));
  EXPECT_EQ(main->music.PlayingPath(), song);
  Click(form().newButton);  // 新 建 stops it
  EXPECT_EQ(main->music.PlayingPath(), "");
}

TEST_F(Workspace, ANewEntryStartsEmptyInEditModeWithTodayAndTheDefaultPictures) {
  const std::int32_t id = Add("春游", "2012-2-25");
  Load();
  entries().ReloadAllEntries();
  ClickRow(RowOf(id));
  form().pictures.ChooseWeather("雪");
  form().datePicker.SetDateValue(platform::MakeDateTime(2011, 5, 5));
  main->htmlMirror.Set("<p>mirror</p>");
  draftWrites.clear();
  Click(form().newButton);
  EXPECT_FALSE(form().openedEntryId.has_value());
  EXPECT_EQ(form().entryDate, Today());
  EXPECT_EQ(platform::FormatEntryDate(form().datePicker.DateValue()), Today());
  EXPECT_EQ(form().titleBox.Text(), "");
  EXPECT_EQ(documentHtml, "");
  EXPECT_FALSE(browseMode);
  EXPECT_EQ(form().pictures.Mood(), EntryPictures::DefaultMood());
  EXPECT_EQ(form().pictures.Weather(), EntryPictures::DefaultWeather());
  EXPECT_EQ(form().musicPath.Get(), "");
  // The mirror, the draft and the list are not touched.
  EXPECT_EQ(main->htmlMirror.Get(), "<p>mirror</p>");
  EXPECT_TRUE(draftWrites.empty());
  EXPECT_EQ(list().CurrentRow(), RowOf(id));
}

TEST_F(Workspace, APickedDateChangesOnlyTheDateText) {
  Load();
  auto* edit = qobject_cast<QDateEdit*>(form().datePicker.widget());
  edit->setDate(QDate(2009, 1, 24));
  EXPECT_EQ(form().entryDate, "2009-1-24");
  EXPECT_EQ(list().RowCount(), 0);
  EXPECT_EQ(entries().queryBox.Text(), "");
}

TEST_F(Workspace, ThePictureMenusListTheBuiltInPicturesAndShowTheChoice) {
  Load();
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerPopupMenu("雪");
  Click(form().pictures.weatherClickArea);
  dialogs.AnswerPopupMenu("爱情2");
  Click(form().pictures.moodClickArea);
  dialogs.AnswerPopupMenu(std::nullopt);  // closed without a choice
  Click(form().pictures.moodClickArea);
  ASSERT_EQ(dialogs.menus().size(), 3u);
  EXPECT_EQ(dialogs.menus()[0].captions, (std::vector<std::string>{"晴", "阴", "多云", "雨", "雪"}));
  EXPECT_EQ(dialogs.menus()[1].captions,
            (std::vector<std::string>{"发呆", "小哭", "大哭", "愤怒", "高兴", "害怕", "害羞", "痛苦", "冤枉", "爱情1",
                                      "爱情2"}));
  EXPECT_EQ(form().pictures.Weather(), EntryPictures::BuiltInPicture("雪"));
  EXPECT_EQ(form().pictures.Mood(), EntryPictures::BuiltInPicture("爱情2"));
  EXPECT_EQ(form().pictures.moodClickArea.widget()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(dialogs.messageBoxes().empty());
}

// --- Saving, changing, deleting

TEST_F(Workspace, SavingANewEntryStoresTheFormAndTheMirrorThenListsEverything) {
  Load();
  Click(form().newButton);
  Type(form().titleBox, "春游");
  form().musicPath.Set(folder.file("无.mp3"));
  form().pictures.ChooseMood("高兴");
  form().pictures.ChooseWeather("雪");
  form().datePicker.SetDateValue(platform::MakeDateTime(2012, 2, 25));
  documentHtml = "<p>春天来了</p>";
  testsupport::ScriptedDialogs dialogs;
  Click(commands().saveButton);
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"日记保存成功"});
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Information);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("提示"));
  EXPECT_EQ(mirrorSyncs, 1);  // the mirror brought up to date before it was saved
  ASSERT_EQ(list().RowCount(), 2);
  const std::int32_t id = list().ItemData(1);
  const jet::Result<store::DiaryEntry> stored = diary.ReadEntry(id);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->title, "春游");
  EXPECT_EQ(stored->date, "2012-2-25");
  EXPECT_EQ(stored->musicPath, folder.file("无.mp3"));
  EXPECT_EQ(stored->html, "<p>春天来了</p>");
  EXPECT_EQ(stored->mood, EntryPictures::BuiltInPicture("高兴"));
  EXPECT_EQ(stored->weather, EntryPictures::BuiltInPicture("雪"));
  // The form cleared, the mirror (and the draft) emptied.
  EXPECT_EQ(form().titleBox.Text(), "");
  EXPECT_EQ(documentHtml, "");
  EXPECT_EQ(main->htmlMirror.Get(), "");
  EXPECT_EQ(draftWrites.back(), "");
  EXPECT_EQ(form().pictures.Weather(), EntryPictures::DefaultWeather());
}

TEST_F(Workspace, ANewEntrysContentIsTheMirrorNotTheDocument) {
  syncCopiesDocument = false;  // an editor whose mirror lags behind
  Load();
  Type(form().titleBox, "镜像");
  main->htmlMirror.Set("<p>mirror</p>");
  documentHtml = "<p>document</p>";
  testsupport::ScriptedDialogs dialogs;
  Click(commands().saveButton);
  EXPECT_EQ(diary.ReadEntry(list().ItemData(1))->html, "<p>mirror</p>");
}

TEST_F(Workspace, SavingWithoutATitleAsksForOneAndWritesNothing) {
  Load();
  testsupport::ScriptedDialogs dialogs;
  Click(commands().saveButton);
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"日记标题写了吗？"});
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Information);
  EXPECT_EQ(diary.ListEntries()->size(), 1u);
  EXPECT_EQ(mirrorSyncs, 0);
}

TEST_F(Workspace, ATitleThatIsTakenIsAddedOnlyOnYesAndThenTheListStays) {
  Add("春游", "2012-2-25");
  Add("春游", "2012-2-26");
  Load();
  entries().categoryBox.SetCurrentIndex(EntryList::kCategoryTitle);
  Type(entries().queryBox, "帮助");
  Click(entries().queryButton);
  const std::vector<std::int32_t> listed = ListedIds();
  form().pictures.ChooseMood("害羞");
  documentHtml = "<p>又一篇</p>";
  Type(form().titleBox, "春游");

  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(Answer::No);
  Click(commands().saveButton);
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"日记标题，是否要添加？"});  // once, for two entries
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Question);
  EXPECT_EQ(dialogs.messageBoxes()[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("询问"));
  EXPECT_EQ(diary.ListEntries()->size(), 3u);
  EXPECT_EQ(form().titleBox.Text(), "春游");

  dialogs.AnswerMessageBox(Answer::Yes);
  Click(commands().saveButton);
  EXPECT_EQ(Messages(dialogs),
            (std::vector<std::string>{"日记标题，是否要添加？", "日记标题，是否要添加？", "日记保存成功"}));
  EXPECT_EQ(diary.ListEntries()->size(), 4u);
  // Only the title and the mirror are emptied; the list and the rest of the form stay.
  EXPECT_EQ(form().titleBox.Text(), "");
  EXPECT_EQ(main->htmlMirror.Get(), "");
  EXPECT_EQ(documentHtml, "<p>又一篇</p>");
  EXPECT_EQ(form().pictures.Mood(), EntryPictures::BuiltInPicture("害羞"));
  EXPECT_EQ(ListedIds(), listed);
}

TEST_F(Workspace, TitlesThatDifferInCaseOrByABlankAreNotTaken) {
  Add("Spring", "2012-2-25");
  Load();
  for (const char* title : {"spring", "Spring "}) {
    SCOPED_TRACE(title);
    testsupport::ScriptedDialogs dialogs;
    Type(form().titleBox, title);
    Click(commands().saveButton);
    EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"日记保存成功"});
  }
  EXPECT_EQ(diary.ListEntries()->size(), 4u);
}

// The date saved with a new entry: the date box's date when the title is new; on Yes to the taken-title
// question the date text the form already holds, here the opened entry's own date, not the date box's.
TEST_F(Workspace, ANewEntryIsDatedByTheDateBoxUnlessItIsAddedOnYesToTheTakenTitle) {
  struct Case {
    const char* title;
    bool taken;
    std::string storedDate;
  };
  const Case cases[] = {
      {"秋游", false, Today()},
      {"春游", true, "2012-2-25"},
  };
  const std::int32_t opened = Add("春游", "2012-2-25");
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    entries().ReloadAllEntries();
    ClickRow(RowOf(opened));
    // The date box is back at today; the form keeps the opened entry's date text.
    ASSERT_EQ(form().entryDate, "2012-2-25");
    ASSERT_EQ(platform::FormatEntryDate(form().datePicker.DateValue()), Today());
    Type(form().titleBox, c.title);
    documentHtml = "<p>新的一篇</p>";
    std::vector<std::int32_t> before;
    const std::vector<store::EntrySummary> listed = *diary.ListEntries();
    for (const store::EntrySummary& e : listed) before.push_back(e.id);
    testsupport::ScriptedDialogs dialogs;
    if (c.taken) dialogs.AnswerMessageBox(Answer::Yes);
    Click(commands().saveButton);
    EXPECT_EQ(Messages(dialogs).back(), "日记保存成功");
    const std::vector<store::EntrySummary> after = *diary.ListEntries();
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto added = std::find_if(after.begin(), after.end(), [&before](const store::EntrySummary& e) {
      return std::count(before.begin(), before.end(), e.id) == 0;
    });
    ASSERT_NE(added, after.end());
    EXPECT_EQ(added->title, c.title);
    EXPECT_EQ(added->date, c.storedDate);
    EXPECT_EQ(form().entryDate, c.storedDate);
  }
}

TEST_F(Workspace, ASaveThatFailsKeepsTheFormTheDocumentTheMirrorAndTheDraft) {
  Load();
  const std::string longTitle(300, 'x');  // longer than the title column holds
  Type(form().titleBox, longTitle);
  form().pictures.ChooseWeather("雨");
  documentHtml = "<p>不能丢</p>";
  testsupport::ScriptedDialogs dialogs;
  Click(commands().saveButton);
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"日记保存失败"});
  EXPECT_EQ(form().titleBox.Text(), longTitle);
  EXPECT_EQ(documentHtml, "<p>不能丢</p>");
  EXPECT_EQ(main->htmlMirror.Get(), "<p>不能丢</p>");
  EXPECT_EQ(draftWrites.back(), "<p>不能丢</p>");
  EXPECT_EQ(form().pictures.Weather(), EntryPictures::BuiltInPicture("雨"));
  EXPECT_EQ(diary.ListEntries()->size(), 1u);
  // Shortened, it saves.
  Type(form().titleBox, "短");
  Click(commands().saveButton);
  EXPECT_EQ(Messages(dialogs).back(), "日记保存成功");
  EXPECT_EQ(diary.ReadEntry(list().ItemData(1))->html, "<p>不能丢</p>");
}

TEST_F(Workspace, AChangeWritesTheTextsBackToTheOpenedEntryButNotItsPictures) {
  const std::int32_t id = Add("春游", "2012-2-25", "<p>旧</p>");
  Load();
  entries().ReloadAllEntries();
  ClickRow(RowOf(id));
  Type(form().titleBox, "秋游");
  documentHtml = "<p>新</p>";
  form().pictures.ChooseMood("愤怒");
  form().musicPath.Set(folder.file("秋.mp3"));
  main->htmlMirror.Set("<p>新</p>");
  testsupport::ScriptedDialogs dialogs;
  Click(commands().changeButton);
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"修改成功"});
  const jet::Result<store::DiaryEntry> stored = diary.ReadEntry(id);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->title, "秋游");
  EXPECT_EQ(stored->date, "2012-2-25");
  EXPECT_EQ(stored->html, "<p>新</p>");
  EXPECT_EQ(stored->musicPath, folder.file("秋.mp3"));
  EXPECT_EQ(stored->mood, EntryPictures::BuiltInPicture("高兴"));
  // Listed again, the form cleared, the mirror emptied.
  EXPECT_EQ(list().RowCount(), 2);
  EXPECT_EQ(list().CurrentRow(), -1);
  EXPECT_EQ(form().titleBox.Text(), "");
  EXPECT_EQ(main->htmlMirror.Get(), "");
  EXPECT_EQ(form().pictures.Mood(), EntryPictures::DefaultMood());
}

// The change goes to the entry opened into the form; the current row only has to exist.
TEST_F(Workspace, AChangeIsWrittenToTheOpenedEntryWhicheverRowIsCurrent) {
  const std::int32_t opened = Add("春游", "2012-2-25", "<p>春</p>");
  const std::int32_t other = Add("秋思", "2012-10-1", "<p>秋</p>");
  Load();
  entries().ReloadAllEntries();
  ClickRow(RowOf(opened));
  list().SetCurrentRow(RowOf(other));  // another row current, the opened entry still in the form
  ASSERT_EQ(form().openedEntryId, opened);
  Type(form().titleBox, "春游记");
  documentHtml = "<p>春天</p>";
  testsupport::ScriptedDialogs dialogs;
  Click(commands().changeButton);
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"修改成功"});
  const store::DiaryEntry changed = *diary.ReadEntry(opened);
  EXPECT_EQ(changed.title, "春游记");
  EXPECT_EQ(changed.html, "<p>春天</p>");
  const store::DiaryEntry untouched = *diary.ReadEntry(other);
  EXPECT_EQ(untouched.title, "秋思");
  EXPECT_EQ(untouched.date, "2012-10-1");
  EXPECT_EQ(untouched.html, "<p>秋</p>");
}

TEST_F(Workspace, AChangeNeedsARowATitleADocumentAndAnOpenedEntry) {
  const std::int32_t id = Add("春游", "2012-2-25", "<p>旧</p>");
  Load();
  testsupport::ScriptedDialogs dialogs;
  // No current row: nothing at all.
  Type(form().titleBox, "x");
  documentHtml = "<p>x</p>";
  Click(commands().changeButton);
  EXPECT_TRUE(dialogs.messageBoxes().empty());

  entries().ReloadAllEntries();
  ClickRow(RowOf(id));
  // No title: the document is not even read.
  form().titleBox.SetText("");
  documentReads = 0;
  Click(commands().changeButton);
  EXPECT_EQ(documentReads, 0);
  // A title, but an empty document.
  Type(form().titleBox, "春游");
  documentHtml = "";
  Click(commands().changeButton);
  EXPECT_EQ(Messages(dialogs), (std::vector<std::string>{"标题或内容忘写了！", "标题或内容忘写了！"}));

  // After 新 建 no entry is open: the change fails without touching the diary or the form.
  Click(form().newButton);
  list().SetCurrentRow(RowOf(id));
  Type(form().titleBox, "新的");
  documentHtml = "<p>新的</p>";
  main->htmlMirror.Set("<p>新的</p>");
  Click(commands().changeButton);
  EXPECT_EQ(Messages(dialogs).back(), "修改失败");
  EXPECT_EQ(diary.ReadEntry(id)->title, "春游");
  EXPECT_EQ(diary.ReadEntry(id)->html, "<p>旧</p>");
  EXPECT_EQ(form().titleBox.Text(), "新的");
  EXPECT_EQ(main->htmlMirror.Get(), "<p>新的</p>");
  EXPECT_EQ(list().CurrentRow(), RowOf(id));
}

TEST_F(Workspace, AChangeThatFailsKeepsEverything) {
  const std::int32_t id = Add("春游", "2012-2-25", "<p>旧</p>");
  Load();
  entries().ReloadAllEntries();
  ClickRow(RowOf(id));
  const std::string longTitle(256, 't');
  Type(form().titleBox, longTitle);
  documentHtml = "<p>改了</p>";
  main->htmlMirror.Set("<p>改了</p>");
  testsupport::ScriptedDialogs dialogs;
  Click(commands().changeButton);
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{"修改失败"});
  EXPECT_EQ(diary.ReadEntry(id)->title, "春游");
  EXPECT_EQ(form().titleBox.Text(), longTitle);
  EXPECT_EQ(documentHtml, "<p>改了</p>");
  EXPECT_EQ(main->htmlMirror.Get(), "<p>改了</p>");
  EXPECT_EQ(form().openedEntryId, id);
  // An entry that something else removed meanwhile: the change fails, nothing is lost.
  ASSERT_TRUE(diary.DeleteEntry(id).ok());
  Type(form().titleBox, "春游");
  Click(commands().changeButton);
  EXPECT_EQ(Messages(dialogs).back(), "修改失败");
  EXPECT_EQ(documentHtml, "<p>改了</p>");
}

// A document the editor cannot give in time is a failed save or change, never an empty entry: the stored
// entries, the mirror (with it the draft) and the document stay as they were.
TEST_F(Workspace, ADocumentThatCannotBeReadFailsTheSaveAndTheChangeAndKeepsEverything) {
  const std::int32_t id = Add("春游", "2012-2-25", "<p>存好的</p>");
  Load();
  entries().ReloadAllEntries();
  ClickRow(RowOf(id));
  main->htmlMirror.Set("<p>草稿</p>");
  documentHtml = "<p>正在写的很长的日记</p>";
  const std::size_t draftsBefore = draftWrites.size();
  documentUnreadable = true;
  struct Case {
    const char* name;
    platform::Button* button;
    const char* message;
  };
  for (const Case& c : {Case{"保 存", &commands().saveButton, "日记保存失败"},
                        Case{"修 改", &commands().changeButton, "修改失败"}}) {
    SCOPED_TRACE(c.name);
    Type(form().titleBox, "新的标题");
    testsupport::ScriptedDialogs dialogs;
    Click(*c.button);
    EXPECT_EQ(Messages(dialogs), std::vector<std::string>{c.message});
    EXPECT_EQ(diary.ListEntries()->size(), 2u);
    EXPECT_EQ(diary.ReadEntry(id)->html, "<p>存好的</p>");
    EXPECT_EQ(diary.ReadEntry(id)->title, "春游");
    EXPECT_EQ(main->htmlMirror.Get(), "<p>草稿</p>");
    EXPECT_EQ(draftWrites.size(), draftsBefore);
    EXPECT_EQ(documentHtml, "<p>正在写的很长的日记</p>");
    EXPECT_EQ(form().titleBox.Text(), "新的标题");
  }
  // Once the editor answers again, the save takes the whole document.
  documentUnreadable = false;
  testsupport::ScriptedDialogs dialogs;
  Click(commands().saveButton);
  EXPECT_EQ(Messages(dialogs).back(), "日记保存成功");
  EXPECT_EQ(diary.ListEntries()->size(), 3u);
}

TEST_F(Workspace, DeletingAsksThenRemovesTheCurrentRowsEntryAndListsTheRest) {
  const std::int32_t a = Add("春游", "2012-2-25");
  const std::int32_t b = Add("秋思", "2012-10-1");
  Load();
  testsupport::ScriptedDialogs dialogs;
  Click(commands().deleteButton);  // no current row
  EXPECT_TRUE(dialogs.messageBoxes().empty());

  entries().ReloadAllEntries();
  ClickRow(RowOf(a));  // a opened in the form
  list().SetCurrentRow(RowOf(b));
  form().titleBox.SetText("留");
  dialogs.AnswerMessageBox(Answer::Cancel);
  Click(commands().deleteButton);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "真要删除这条记录吗？");
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Question);
  EXPECT_EQ(dialogs.messageBoxes()[0].buttons, platform::Buttons::OkCancel);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("提示"));
  EXPECT_EQ(diary.ListEntries()->size(), 3u);
  EXPECT_EQ(form().titleBox.Text(), "留");  // no reload
  EXPECT_EQ(list().CurrentRow(), RowOf(b));

  dialogs.AnswerMessageBox(Answer::Ok);
  Click(commands().deleteButton);
  EXPECT_EQ(ListedIds(), (std::vector<std::int32_t>{kHelpEntry, a}));
  EXPECT_EQ(diary.ReadEntry(b).status().code(), jet::StatusCode::kNotFound);
  EXPECT_EQ(form().titleBox.Text(), "");
  EXPECT_EQ(dialogs.messageBoxes().size(), 2u);  // no message after the delete
}

// --- Sorting by the column titles

TEST_F(Workspace, ClicksOnAColumnTitleSortAndTurnTheArrow) {
  const std::int32_t c = Add("c 三", "2012-10-1");
  const std::int32_t a = Add("a 一", "2012-2-1");
  const std::int32_t b = Add("b 二", "2012-2-15");
  Load();
  ASSERT_TRUE(diary.DeleteEntry(kHelpEntry).ok());
  entries().ReloadAllEntries();
  list().SetCurrentRow(RowOf(a));
  struct Step {
    int column;
    std::vector<std::int32_t> order;
    const char* titles[3];
  };
  const Step steps[] = {
      {1, {c, b, a}, {"序号", "标 题↑", "日 期"}},  // the first click: descending
      {1, {a, b, c}, {"序号", "标 题↓", "日 期"}},
      {1, {c, b, a}, {"序号", "标 题↑", "日 期"}},
      {2, {c, b, a}, {"序号", "标 题", "日 期↑"}},  // by date, not by text
      {2, {a, b, c}, {"序号", "标 题", "日 期↓"}},
      {0, {b, a, c}, {"序号↑", "标 题", "日 期"}},  // the numbers of the fill: c 1, a 2, b 3
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.titles[0] + std::string(s.titles[1]) + s.titles[2]);
    ClickHeader(s.column);
    EXPECT_EQ(ListedIds(), s.order);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list().ColumnTitle(i), s.titles[i]);
    EXPECT_EQ(list().ItemData(list().CurrentRow()), a);  // the selected entry stays selected
  }
  // A refill keeps the arrow; the next click goes on from it.
  entries().ReloadAllEntries();
  EXPECT_EQ(list().ColumnTitle(0), "序号↑");
  ClickHeader(0);
  EXPECT_EQ(ListedIds(), (std::vector<std::int32_t>{c, a, b}));
  EXPECT_EQ(list().ColumnTitle(0), "序号↓");
  EXPECT_EQ(list().CurrentRow(), -1);
}

// The busy pointer shows while the first pass of a click on 标 题 or 日 期 sorts, and only then: the
// second pass and a click on 序号 run with the normal pointer, and none is left over.
TEST_F(Workspace, AHeaderClickShowsTheWaitCursorAroundTheFirstPassOnly) {
  Add("b 二", "2012-2-15");
  Add("a 一", "2012-2-1");
  Load();
  entries().ReloadAllEntries();
  std::vector<std::string> passes;  // the pointer at each rewrite of the rows
  QObject::connect(view()->model(), &QAbstractItemModel::layoutChanged, view(), [&passes] {
    const QCursor* cursor = QApplication::overrideCursor();
    passes.push_back(cursor && cursor->shape() == Qt::WaitCursor ? "wait" : "normal");
  });
  struct Step {
    int column;
    std::vector<std::string> passes;
  };
  const Step steps[] = {
      {1, {"wait", "normal"}},
      {2, {"wait", "normal"}},
      {0, {"normal"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.column);
    passes.clear();
    ClickHeader(s.column);
    EXPECT_EQ(passes, s.passes);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(Workspace, AClickOnATitleOfAnEmptyListChangesOnlyTheTitles) {
  Load();
  ClickHeader(2);
  ClickHeader(1);
  EXPECT_EQ(list().RowCount(), 0);
  EXPECT_EQ(list().ColumnTitle(1), "标 题↑");
  EXPECT_EQ(list().ColumnTitle(2), "日 期");
}

}  // namespace
