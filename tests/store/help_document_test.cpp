// The help document of the seed entry, as compiled into the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

// Qt's resource macro cannot be used inside a namespace, so it sits in this global function that
// ReadHelp calls before opening the resource.
static void LoadHelpResource() { Q_INIT_RESOURCE(help); }

namespace {

// Returns an empty string when the resource cannot be opened, so each test's first check on
// emptiness reports a missing resource rather than failing on content. The bytes are decoded as
// UTF-8.
QString ReadHelp() {
  LoadHelpResource();
  QFile file(QStringLiteral(":/help/help.html"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

TEST(HelpDocument, HasTheEditorsHeadAndOnePasswordPlaceholder) {
  const QString html = ReadHelp();
  ASSERT_FALSE(html.isEmpty());
  EXPECT_TRUE(
      html.contains(QStringLiteral("<META content=\"MSHTML 6.00.2900.5726\" name=GENERATOR></HEAD>")));
  // The head must close before the body opens; indexOf gives -1 for a missing tag, so a missing
  // </HEAD> still passes here and is caught by the check above.
  EXPECT_LT(html.indexOf(QStringLiteral("</HEAD>")), html.indexOf(QStringLiteral("<BODY>")));
  EXPECT_TRUE(html.endsWith(QStringLiteral("</BODY></HTML>")));
  // Exactly one placeholder, so a single substitution fills in the initial password.
  EXPECT_EQ(html.count(QStringLiteral("@INITIAL_PASSWORD@")), 1);
  // The bounds count UTF-16 code units of the decoded string, not bytes of the file.
  EXPECT_GE(html.size(), 2800);
  EXPECT_LE(html.size(), 4500);
}

TEST(HelpDocument, NamesTheDefaultUserAndEveryFeatureAndEndsWithALink) {
  const QString html = ReadHelp();
  const char* const expected[] = {
      "用户名是“<STRONG>岚笺</STRONG>”",
      "初始密码是“<STRONG>@INITIAL_PASSWORD@</STRONG>”",
      "用户设置",
      "一、插入图片",
      "二、插入Flash动画和背景音乐",
      "三、插入表格",
      "四、密码摘要保护",
      "五、自由选择日期",
      "六、更换皮肤",
      "七、四种查询方式",
      "按标题查询",
      "按日期查询",
      "按日历查询",
      "按内容查询",
      "八、打印日记",
      "九、信纸模板",
      "十、导出为Word文档",
      "十一、数据备份与恢复",
      "数据备份",
      "数据还原",
      "自动还原",
  };
  // The position of the last text found; each expected text must appear after it. A missing text
  // (-1) fails the check but leaves last unchanged, so the texts after it are still checked
  // against the last one found. For example, if the second text is missing, the third is compared
  // with the first text's position.
  int last = -1;
  for (const char* text : expected) {
    const int at = html.indexOf(QString::fromUtf8(text));
    EXPECT_GT(at, last) << text << " missing or out of order";
    if (at >= 0) last = at;
  }
  // The last link must follow every listed text and the last section heading marked with 十一、.
  const int link = html.lastIndexOf(QStringLiteral("<A href=\"http"));
  EXPECT_GT(link, last);
  EXPECT_GT(link, html.lastIndexOf(QStringLiteral("十一、")));
}

}  // namespace
