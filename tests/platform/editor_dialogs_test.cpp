// The real dialog provider's colour dialog, find dialog and input box with a file button, driven
// through their widgets while they are open, and the scripted provider's answers for them.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QTest>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

// Runs the action on the modal dialog of type T as soon as it is open.
template <class T>
void WhenOpen(std::function<void(T&)> action) {
  // A timer that looks every few milliseconds and goes away once it has found the dialog.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    // Only a visible dialog of type T counts; anything else that is active is skipped and looked
    // at again 5 ms later.
    if (!dialog || !dialog->isVisible()) return;
    // Stopping before the action matters because the action may click a button that opens a nested
    // modal dialog; otherwise the timer would keep firing inside that loop and run the action
    // again on the same dialog.
    timer->stop();
    timer->deleteLater();
    action(*dialog);
  });
  // Starting now, before the caller enters the dialog's blocking run, lets the first timeout fire
  // inside that dialog's own modal loop.
  timer->start();
}

// Captions are compared whole, so an accelerator marker such as &F must be part of the caption
// given; the first match wins, and nullptr means there is none.
QPushButton* ButtonCaptioned(QWidget& dialog, const QString& caption) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}

TEST(EditorDialogs, ColourDialogStartsWithSixteenBlackCustomColoursEveryTime) {
  struct Case {
    QColor chosen;  // invalid: cancel
    std::optional<platform::Rgb> answer;
  };
  const std::vector<Case> cases = {
      {QColor(0x12, 0x34, 0x56), platform::Rgb{0x123456}},
      {QColor(Qt::black), platform::Rgb{0}},
      {QColor(), std::nullopt},
  };
  // Each case opens a fresh dialog and sets custom colour 3 to red while it is open, so the next
  // opening proves the provider puts all sixteen custom colours back to black.
  for (const Case& c : cases) {
    std::vector<QColor> customAtOpen;
    WhenOpen<QColorDialog>([&](QColorDialog& dialog) {
      for (int i = 0; i < QColorDialog::customCount(); ++i) customAtOpen.push_back(QColorDialog::customColor(i));
      // The user defines a custom colour; the next opening must not show it.
      QColorDialog::setCustomColor(3, QColor(Qt::red));
      if (!c.chosen.isValid()) {
        dialog.reject();
        return;
      }
      dialog.setCurrentColor(c.chosen);
      dialog.accept();
    });
    // The chosen colour comes back packed as red, green and blue bytes, so 0x12, 0x34, 0x56
    // becomes 0x123456; cancelling gives no value.
    EXPECT_EQ(platform::QtDialogProvider().RunColorDialog({}), c.answer);
    ASSERT_EQ(customAtOpen.size(), 16u);
    for (const QColor& color : customAtOpen) EXPECT_EQ(color, QColor(Qt::black));
  }
}

TEST(EditorDialogs, FindDialogLooksForEachPressAndSaysWhenThereIsNoMatch) {
  std::vector<platform::FindQuery> asked;
  QString statusAfterMiss, statusAfterHit;
  WhenOpen<QDialog>([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("查找"));
    auto* field = dialog.findChild<QLineEdit*>();
    QPushButton* next = ButtonCaptioned(dialog, QStringLiteral("查找下一个(&F)"));
    ASSERT_TRUE(field && next);
    EXPECT_FALSE(next->isEnabled());  // nothing to look for yet
    field->setText(QStringLiteral("日记"));
    // Each press calls the callback at once with the current field and options while the dialog
    // stays open, which is why two queries are recorded before 取消 closes it.
    next->click();
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("findStatus"));
    ASSERT_NE(label, nullptr);
    statusAfterHit = label->text();
    dialog.findChild<QCheckBox*>()->setChecked(true);
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
      if (radio->text() == QStringLiteral("向上(&U)")) radio->setChecked(true);
    }
    field->setText(QStringLiteral("没有"));
    next->click();
    statusAfterMiss = label->text();
    ButtonCaptioned(dialog, QStringLiteral("取消"))->click();
  });
  platform::QtDialogProvider().RunFindDialog(nullptr, [&](const platform::FindQuery& query) {
    asked.push_back(query);
    return query.text == "日记";
  });
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, "日记");
  EXPECT_FALSE(asked[0].matchCase);
  EXPECT_FALSE(asked[0].backwards);
  EXPECT_EQ(asked[1].text, "没有");
  EXPECT_TRUE(asked[1].matchCase);
  EXPECT_TRUE(asked[1].backwards);
  // The callback found 日记, so the status stays empty; 没有 was not found, and the status names it.
  EXPECT_EQ(statusAfterHit, QString());
  EXPECT_EQ(statusAfterMiss, QStringLiteral("找不到“没有”。"));
}

TEST(EditorDialogs, InputBoxWithAFileFilterOffersABrowseButton) {
  for (bool confirm : {true, false}) {
    WhenOpen<QDialog>([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("插入图片"));
      auto* field = dialog.findChild<QLineEdit*>();
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->text(), QStringLiteral("起始"));
      EXPECT_NE(ButtonCaptioned(dialog, QStringLiteral("浏览...")), nullptr);
      field->setText(QStringLiteral("/tmp/照片.png"));
      auto* buttons = dialog.findChild<QDialogButtonBox*>();
      (confirm ? buttons->button(QDialogButtonBox::Ok) : buttons->button(QDialogButtonBox::Cancel))->click();
    });
    // With a file filter the box offers 浏览... and starts from initialText; it returns the field's
    // text on OK and no value on Cancel, tried once each.
    const std::optional<std::string> answer = platform::QtDialogProvider().RunInputBox(
        {.prompt = "图片：", .title = "插入图片", .initialText = "起始", .fileFilter = "图片|*.png"});
    EXPECT_EQ(answer, confirm ? std::optional<std::string>("/tmp/照片.png") : std::nullopt);
  }
}

TEST(EditorDialogs, ScriptedProviderAnswersColourAndFindDialogs) {
  testsupport::ScriptedDialogs dialogs;
  // Answers queue in order, each ShowColorDialog call takes the next one, and every call is
  // recorded.
  dialogs.AnswerColorDialog(0xABCDEF);
  dialogs.AnswerColorDialog(std::nullopt);
  EXPECT_EQ(platform::ShowColorDialog({}), std::optional<platform::Rgb>(0xABCDEF));
  EXPECT_EQ(platform::ShowColorDialog({}), std::nullopt);
  EXPECT_EQ(dialogs.colorDialogs().size(), 2u);
  dialogs.AnswerFindDialog({{"a", false, false}, {"b", true, true}});
  std::vector<std::string> asked;
  platform::ShowFindDialog(nullptr, [&](const platform::FindQuery& query) {
    asked.push_back(query.text);
    return query.matchCase;
  });
  // The scripted find dialog plays each queued query into the callback in turn and records what
  // the callback answered; returning matchCase makes the first answer false and the second true.
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(dialogs.findDialogs().size(), 1u);
  EXPECT_EQ(dialogs.findDialogs()[0].found, (std::vector<bool>{false, true}));
}

TEST(EditorDialogs, AfterBrowsingTheFocusIsOnOkSoReturnConfirmsThePath) {
  testsupport::TempFolder folder;
  const std::string picture = folder.path() + "/照片.png";
  ASSERT_TRUE(platform::WriteWholeFile(picture, platform::Bytes{0x89, 'P', 'N', 'G'}).ok());
  QString focusAfterBrowsing;
  WhenOpen<QDialog>([&](QDialog& dialog) {
    // This is registered before the browse click, so its timer is already waiting when the nested
    // file dialog's modal loop starts; the outer timer has stopped by then.
    WhenOpen<QFileDialog>([&](QFileDialog& files) {
      files.selectFile(QString::fromStdString(picture));
      static_cast<QDialog&>(files).accept();  // as the dialog's 打开 button does
    });
    ButtonCaptioned(dialog, QStringLiteral("浏览..."))->click();  // returns once the file dialog is closed
    QWidget* focused = dialog.focusWidget();
    auto* button = qobject_cast<QPushButton*>(focused);
    focusAfterBrowsing = button ? button->text() : QStringLiteral("(no button)");
    // Return goes to the focused widget, as the keyboard sends it.
    QTest::keyClick(focused ? focused : &dialog, Qt::Key_Return);
    // Without this reject, a failed focus check would leave the input box open, and the Run call
    // below would never return.
    if (dialog.isVisible()) dialog.reject();  // Return did not confirm: the test ends anyway
  });
  const std::optional<std::string> answer = platform::QtDialogProvider().RunInputBox(
      {.prompt = "图片：", .title = "插入图片", .initialText = "", .fileFilter = "图片|*.png"});
  // Comparing with Qt's own OK caption keeps the test valid whatever translation is loaded.
  const QDialogButtonBox standard(QDialogButtonBox::Ok);  // the OK button's caption in the loaded language
  EXPECT_EQ(focusAfterBrowsing, standard.button(QDialogButtonBox::Ok)->text());
  EXPECT_EQ(answer, std::optional<std::string>(picture));
}

TEST(EditorDialogs, FileDialogsWriteDatesInTheProgramsLanguageInColumnsThatFitThem) {
  const QLocale before;
  // The file dialog formats sizes and dates with the default locale; it is restored after the
  // dialog closes so that later tests see the old one.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.path() + "/日记备份.fdb", platform::Bytes(3000, 1)).ok());
  QStringList shownRow;
  QStringList titles;
  std::vector<int> widths, needed;
  int listWidth = 0, columnsWidth = 0;
  WhenOpen<QFileDialog>([&](QFileDialog& files) {
    auto* list = files.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    // The folder is read by a worker thread: wait for the file's row.
    QModelIndex row;
    // The loop makes up to 400 waits of 10 ms, about four seconds, before giving up on the row.
    for (int i = 0; i < 400 && !row.isValid(); ++i) {
      QTest::qWait(10);
      QAbstractItemModel* model = list->model();
      const QModelIndex root = list->rootIndex();
      for (int r = 0; r < model->rowCount(root); ++r) {
        if (model->index(r, 0, root).data().toString() == QStringLiteral("日记备份.fdb")) row = model->index(r, 0, root);
      }
    }
    ASSERT_TRUE(row.isValid()) << "the file is not listed";
    QHeaderView* header = list->header();
    const QFontMetrics metrics(list->font());
    for (int column = 0; column < 4; ++column) {
      const QString text = row.sibling(row.row(), column).data().toString();
      shownRow << text;
      titles << list->model()->headerData(column, Qt::Horizontal).toString();
      widths.push_back(header->sectionSize(column));
      // A column needs room for both its header and the shown text plus 8 pixels of margin; for
      // example, text 120 pixels wide with a hint of 100 needs 128.
      needed.push_back(std::max(header->sectionSizeHint(column), metrics.horizontalAdvance(text) + 8));
      columnsWidth += header->sectionSize(column);
    }
    listWidth = list->viewport()->width();
    files.reject();
  });
  platform::CommonDialog dialog{.kind = platform::CommonDialog::Kind::Open, .title = "数据还原",
                                .filter = "*.fdb|*.fdb", .initialFolder = folder.path()};
  // Rejecting the dialog in the lambda makes RunCommonDialog return false.
  EXPECT_FALSE(platform::QtDialogProvider().RunCommonDialog(dialog));
  QLocale::setDefault(before);
  ASSERT_EQ(shownRow.size(), 4);
  // The size and the date as the program's locale writes them (not "15 Dec 2026 05:55:36").
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  const QFileInfo file(QString::fromStdString(folder.path() + "/日记备份.fdb"));
  EXPECT_EQ(shownRow[1], chinese.formattedDataSize(3000));
  EXPECT_EQ(shownRow[3], chinese.toString(file.lastModified(), QLocale::ShortFormat));
  EXPECT_FALSE(shownRow[3].contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << shownRow[3].toStdString();
  // Every column is as wide as its title and its text, and the list shows them all side by side.
  for (int column = 0; column < 4; ++column) {
    EXPECT_GE(widths[column], needed[column]) << titles[column].toStdString() << ": " << shownRow[column].toStdString();
  }
  EXPECT_LE(columnsWidth, listWidth);
}

TEST(EditorDialogs, FindDialogIsAsTallAsItsContents) {
  QSize shown, needed;
  bool resizable = true;
  WhenOpen<QDialog>([&](QDialog& dialog) {
    shown = dialog.size();
    needed = dialog.layout()->totalSizeHint();
    // Equal minimum and maximum sizes mean the frame is fixed, so the user cannot drag it taller.
    resizable = dialog.minimumSize() != dialog.maximumSize();
    ButtonCaptioned(dialog, QStringLiteral("取消"))->click();
  });
  platform::QtDialogProvider().RunFindDialog(nullptr, [](const platform::FindQuery&) { return false; });
  // The layout's total size hint is the height the contents ask for, so any extra height would
  // show as blank space.
  EXPECT_EQ(shown.height(), needed.height()) << "no empty strip below the options";
  EXPECT_FALSE(resizable) << "the frame offers no handle to pull the strip open again";
}

}  // namespace
