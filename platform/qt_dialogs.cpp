// The real dialog provider: Qt's message box, file, font, input and colour dialogs, its pop-up menu, and
// the program's own find dialog and input box with a file button.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStringList>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"

namespace platform {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Where the environment variable DIARY_MESSAGE_LOG names a file, every message box shown is appended to
// it as one line, "title<TAB>text" with line breaks written as \n, before the box waits for its answer:
// a diagnostic that lets scripts that drive the program from outside read what it told the user. A box
// with technical words behind it (MessageBoxRequest::detail) adds them as a third field,
// "title<TAB>text<TAB>detail": the user reads the text, whoever looks into a failure the detail.
// Without the variable nothing is written.
void LogMessageBox(const QString& title, const QString& text, const QString& detail) {
  const char* path = std::getenv("DIARY_MESSAGE_LOG");
  if (!path || !*path) return;
  if (std::FILE* log = std::fopen(path, "a")) {
    QString line = title + QLatin1Char('\t') + text;
    if (!detail.isEmpty()) line += QLatin1Char('\t') + QString(detail).replace(QLatin1Char('\t'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    std::fprintf(log, "%s\n", line.toUtf8().constData());
    std::fclose(log);
  }
}

// "描述|*.a;*.b|所有文件|*.*" -> "描述 (*.a *.b);;所有文件 (*.*)"
QString QtFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return out.join(QStringLiteral(";;"));
}

// A message box is at least as wide as its title needs in the window manager's frame: Qt sizes a box
// by its text and buttons alone, and a short box ("修改成功") would have its title cut to "..." by the
// frame's icon and buttons. The box's layout gets a row of that minimum width, which Qt's own sizing
// of the box then respects.
void KeepTitleVisible(QMessageBox& box) {
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  } else {
    box.setMinimumWidth(width);
  }
}

// The file dialogs' size, and their columns in the program's language: Qt's file list writes sizes and
// dates in the system's language ("15 Dec 2026"), whatever QLocale the program set, and names a folder
// "Folder"; this model over it writes them as the program's QLocale does.
class LocalizedFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3) {
      return QIdentityProxyModel::data(index, role);
    }
    const QModelIndex source = mapToSource(index);
    const bool folder = files->isDir(source);
    switch (index.column()) {
      case 1: return folder ? QString() : QLocale().formattedDataSize(files->size(source));
      case 2: return folder ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
      default: return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
  }
};

constexpr int kFileDialogWidth = 760;
constexpr int kFileDialogHeight = 480;

// Gives the dialog its size and its list columns the width their titles and texts need (the longest
// size, a type of a few words, a date and time), the name column the rest.
void FitFileDialog(QFileDialog& box) {
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setProxyModel(new LocalizedFileColumns(&box));
  box.resize(kFileDialogWidth, kFileDialogHeight);
  auto* list = box.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return;
  QHeaderView* header = list->header();
  const QFontMetrics metrics(list->font());
  const QString widest[] = {
      QString(),
      QLocale().formattedDataSize(1023LL * 1024 * 1024 * 1024),
      QStringLiteral("JPEG 图像文件"),
      QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat),
  };
  int others = 0;
  for (int column = 1; column <= 3; ++column) {
    const int width = std::max(header->sectionSizeHint(column), metrics.horizontalAdvance(widest[column]) + 24);
    header->resizeSection(column, width);
    others += width;
  }
  header->resizeSection(0, std::max(200, kFileDialogWidth - 200 - others));
}

// An input box whose field can also be filled from a file dialog ("浏览...").
std::optional<std::string> RunInputBoxWithFile(const InputBoxRequest& request) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(Q(request.title));
  auto* prompt = new QLabel(Q(request.prompt));
  prompt->setTextFormat(Qt::PlainText);
  prompt->setWordWrap(true);
  auto* field = new QLineEdit(Q(request.initialText));
  field->setMinimumWidth(320);
  auto* browse = new QPushButton(QStringLiteral("浏览..."));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* row = new QHBoxLayout;
  row->addWidget(field, 1);
  row->addWidget(browse);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(prompt);
  layout->addLayout(row);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    QFileDialog files(&dialog, Q(request.title), field->text(), QtFilter(request.fileFilter));
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    FitFileDialog(files);
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
    field->setText(files.selectedFiles().constFirst());
    // The path is what the user came for: Return now confirms it rather than browsing again.
    buttons->button(QDialogButtonBox::Ok)->setFocus();
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return field->text().toStdString();
}

// The find dialog: the text, case, direction; "查找下一个" looks for the next match and says when there
// is none; it stays open until the user closes it.
void RunFind(QWidget* owner, const std::function<bool(const FindQuery&)>& findNext) {
  QDialog dialog(owner ? owner : QApplication::activeWindow());
  dialog.setWindowTitle(QStringLiteral("查找"));
  auto* label = new QLabel(QStringLiteral("查找内容(&N)："));
  auto* field = new QLineEdit;
  label->setBuddy(field);
  field->setMinimumWidth(220);
  auto* matchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"));
  auto* direction = new QGroupBox(QStringLiteral("方向"));
  auto* up = new QRadioButton(QStringLiteral("向上(&U)"));
  auto* down = new QRadioButton(QStringLiteral("向下(&D)"));
  down->setChecked(true);
  auto* directionRow = new QHBoxLayout(direction);
  directionRow->addWidget(up);
  directionRow->addWidget(down);
  auto* status = new QLabel;
  status->setObjectName(QStringLiteral("findStatus"));
  status->setTextFormat(Qt::PlainText);
  auto* next = new QPushButton(QStringLiteral("查找下一个(&F)"));
  next->setDefault(true);
  next->setEnabled(false);
  auto* close = new QPushButton(QStringLiteral("取消"));
  auto* fieldRow = new QHBoxLayout;
  fieldRow->addWidget(label);
  fieldRow->addWidget(field, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(fieldRow);
  auto* optionsRow = new QHBoxLayout;
  optionsRow->addWidget(matchCase);
  optionsRow->addWidget(direction);
  left->addLayout(optionsRow);
  left->addWidget(status);
  auto* right = new QVBoxLayout;
  right->addWidget(next);
  right->addWidget(close);
  right->addStretch(1);
  auto* layout = new QHBoxLayout(&dialog);
  layout->addLayout(left, 1);
  layout->addLayout(right);
  // As tall as its contents: the buttons' column must not stretch the window below the options.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  QObject::connect(field, &QLineEdit::textChanged, &dialog, [=](const QString& text) {
    next->setEnabled(!text.isEmpty());
    status->clear();
  });
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(next, &QPushButton::clicked, &dialog, [=] {
    const FindQuery query{field->text().toStdString(), matchCase->isChecked(), up->isChecked()};
    status->setText(findNext(query) ? QString() : QStringLiteral("找不到“%1”。").arg(field->text()));
  });
  dialog.exec();
}

class QtProvider : public DialogProvider {
 public:
  Answer RunMessageBox(const MessageBoxRequest& request) override {
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(Q(request.text));
    box.setWindowTitle(request.title ? Q(*request.title) : QCoreApplication::applicationName());
    switch (request.icon) {
      case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
      case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (request.buttons) {
      case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
      case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
      case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    if (request.topMost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    KeepTitleVisible(box);
    LogMessageBox(box.windowTitle(), box.text(), Q(request.detail));
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
      case QMessageBox::Ok: return Answer::Ok;
      case QMessageBox::Cancel: return Answer::Cancel;
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      default: return request.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
  }

  bool RunCommonDialog(CommonDialog& dialog) override {
    QWidget* parent = QApplication::activeWindow();
    if (dialog.kind == CommonDialog::Kind::Color) {
      const std::optional<Rgb> chosen = RunColorDialog({.owner = parent, .initial = dialog.color, .title = dialog.title});
      if (!chosen) return false;
      dialog.color = *chosen;
      return true;
    }
    if (dialog.kind == CommonDialog::Kind::Font) {
      bool ok = false;
      QFont initial;
      if (!dialog.font.family.empty()) initial.setFamilies({Q(dialog.font.family)});
      if (dialog.font.pixelSize > 0) initial.setPixelSize(dialog.font.pixelSize);
      initial.setBold(dialog.font.bold);
      const QFont chosen = QFontDialog::getFont(&ok, initial, parent, Q(dialog.title));
      if (!ok) return false;
      dialog.font.family = chosen.family().toStdString();
      dialog.font.pixelSize = chosen.pixelSize() > 0 ? chosen.pixelSize() : 0;
      dialog.font.bold = chosen.bold();
      return true;
    }
    QFileDialog box(parent, Q(dialog.title), Q(dialog.fileName.empty() ? dialog.initialFolder : dialog.fileName),
                    QtFilter(dialog.filter));
    if (dialog.kind == CommonDialog::Kind::Save) {
      box.setAcceptMode(QFileDialog::AcceptSave);
      box.setFileMode(QFileDialog::AnyFile);
    } else {
      box.setAcceptMode(QFileDialog::AcceptOpen);
      box.setFileMode(QFileDialog::ExistingFile);
    }
    if (!dialog.defaultExtension.empty()) box.setDefaultSuffix(Q(dialog.defaultExtension));
    FitFileDialog(box);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
    const QString path = box.selectedFiles().constFirst();
    if (path.isEmpty()) return false;
    dialog.fileName = path.toStdString();
    return true;
  }

  std::optional<std::string> RunInputBox(const InputBoxRequest& request) override {
    if (!request.fileFilter.empty()) return RunInputBoxWithFile(request);
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), Q(request.title), Q(request.prompt),
        request.password ? QLineEdit::Password : QLineEdit::Normal, Q(request.initialText), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
  }

  int RunPopupMenu(QWidget* owner, const Menu& menu) override {
    QMenu popup(owner);
    std::vector<QAction*> actions;  // one per item, in the depth-first count of FlattenMenu
    AddItems(popup, menu.items, actions);
    QAction* chosen = popup.exec(QCursor::pos());
    for (size_t i = 0; i < actions.size(); ++i) {
      if (chosen && actions[i] == chosen) return static_cast<int>(i);
    }
    return -1;
  }

  std::optional<Rgb> RunColorDialog(const ColorDialogRequest& request) override {
    // Qt keeps the custom colours for the whole application: they start black again at every opening.
    for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, QColor(Qt::black));
    QColorDialog dialog(QColor::fromRgb(request.initial & 0xFFFFFF),
                        request.owner ? request.owner : QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!request.title.empty()) dialog.setWindowTitle(Q(request.title));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    return static_cast<Rgb>((chosen.red() << 16) | (chosen.green() << 8) | chosen.blue());
  }

  void RunFindDialog(QWidget* owner, const std::function<bool(const FindQuery&)>& findNext) override {
    RunFind(owner, findNext);
  }

 private:
  static void AddItems(QMenu& menu, const std::vector<MenuItem>& items, std::vector<QAction*>& actions) {
    for (const MenuItem& item : items) {
      if (item.caption == "-") {
        actions.push_back(menu.addSeparator());
      } else if (!item.items.empty()) {
        QMenu* sub = menu.addMenu(Q(item.caption));  // owned by the menu
        actions.push_back(sub->menuAction());
        AddItems(*sub, item.items, actions);
      } else {
        actions.push_back(menu.addAction(Q(item.caption)));
      }
    }
  }
};

}  // namespace

DialogProvider& QtDialogProvider() {
  static QtProvider provider;
  return provider;
}

}  // namespace platform
