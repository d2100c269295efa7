// A picture that cannot be opened or taken, and a file that is no regular
// file, are told, naming the file and why; the window stays on the chart it
// had and nothing is written under the picture's name. This test program
// lowers the picture memory cap for its paste.
#include "app_test_support.h"
#include "tests/common/specialfiles.h"
#include "tests/common/filebytes.h"

#include "imageview/io/picturelimits.h"
#include "skin/titlebar.h"
#include "support/messages.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtEndian>

#include <zlib.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

using apptest::MainFormTest;
using qvtest::ReadBytes;
using qvtest::WriteBytes;

// Larger than every picture these tests open, smaller than the pasted one.
constexpr int64_t kCap = int64_t{16} << 20;

const QString kDamaged = QStringLiteral("Данные изображения повреждены или обрываются раньше конца.");
const QString kKindNotRead = QStringLiteral("Файлы этого вида программа не читает.");
const QString kNotRegular =
    QStringLiteral("Это не обычный файл, а канал, сокет или устройство.");

QString TooLarge(int width, int height) {
  return QStringLiteral(
             "Изображение размером %1 × %2 пикселей слишком велико для памяти этого компьютера.")
      .arg(width)
      .arg(height);
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk(4, 0);
  qToBigEndian<quint32>(quint32(data.size()), chunk.data());
  const QByteArray body = QByteArray(type, 4) + data;
  QByteArray crc(4, 0);
  qToBigEndian<quint32>(
      quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
      crc.data());
  return chunk + body + crc;
}

// A PNG whose header declares a colour picture of width x height, with a
// little image data behind it.
QByteArray DeclaredPng(int width, int height) {
  QByteArray ihdr(13, 0);
  qToBigEndian<quint32>(quint32(width), ihdr.data());
  qToBigEndian<quint32>(quint32(height), ihdr.data() + 4);
  ihdr[8] = 8;
  ihdr[9] = 2;  // colour
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
         PngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
         PngChunk("IEND", {});
}

class PictureFailureTest : public MainFormTest {
 protected:
  static void SetUpTestSuite() { iv::LowerPictureCap(kCap); }

  QString Title() const { return form->TitleBar1->Items(app::TMainForm::kTitleItem).Caption(); }
  QString DefaultChart() const { return form->GetDefaultChartFileName(); }

  // The window on a chart of its own: a picture, a band, a first row.
  void OpenOwnChart() {
    dialogs->openAnswers.push_back(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
    dialogs->inputAnswers.push_back(ProgramFile(QStringLiteral("owl.chart")));
    form->OpenActionExecute();
    form->View().Select(0, 40, 300, 60);
    form->FFirstRowY = 60;
    form->UpdateRowCaption();
    dialogs->log.clear();
  }

  // The state the window shows and writes.
  struct Shown {
    QString chart, picture, title;
    iv::TIVBox band;
    int32_t firstRow;
    int width;
    bool operator==(const Shown&) const = default;
  };
  Shown State() const {
    return {form->FFilename, form->FLastPictureFilename, Title(), form->View().SelectedRect(),
            form->FFirstRowY, form->View().IVBitmap()->Width()};
  }
};

// How each test makes the file it names.
struct FileCase {
  const char* name;
  std::function<bool(const QString& path)> make;  // null: no file at all
  QString reason;                                 // empty: the system's reason
};

std::vector<FileCase> PictureCases() {
  return {
      {"cut.png",
       [](const QString& path) {
         const QString whole = path + QStringLiteral(".whole.png");
         QImage picture(200, 150, QImage::Format_RGB888);
         picture.fill(Qt::darkGreen);
         return picture.save(whole) &&
                WriteBytes(path, ReadBytes(whole).chopped(40));
       },
       kDamaged},
      {"huge.png", [](const QString& path) { return WriteBytes(path, DeclaredPng(25000, 25000)); },
       TooLarge(25000, 25000)},
      {"huge.svg",
       [](const QString& path) {
         return WriteBytes(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" "
                                 "height=\"20000\"><rect width=\"9\" height=\"9\"/></svg>");
       },
       TooLarge(20000, 20000)},
      {"scarf.xyz", [](const QString& path) { return WriteBytes(path, DeclaredPng(10, 10)); },
       kKindNotRead},
      {"p.png", qvtest::MakeFifo, kNotRegular},
      {"gone.png", nullptr, QString()},
  };
}

QString Reason(const FileCase& c) {
  return c.reason.isEmpty() ? vok::SystemErrorText(ENOENT) : c.reason;
}

TEST_F(PictureFailureTest, PictureChosenInTheOpenDialogIsToldAndTheChartStays) {
  for (const FileCase& c : PictureCases()) {
    SCOPED_TRACE(c.name);
    CreateForm();
    OpenOwnChart();
    const Shown before = State();
    const QString path = ProgramFile(QString::fromLatin1(c.name));
    if (c.make) ASSERT_TRUE(c.make(path));
    dialogs->openAnswers.push_back(path);
    EXPECT_TRUE(qvtest::EndsWithoutAWriter(path, [&] { form->OpenActionExecute(); }));
    EXPECT_EQ(dialogs->log.join(u'\n').toStdString(),
              (QStringList{QStringLiteral("open"),
                           QStringLiteral("error:Не удаётся открыть изображение «%1». %2")
                               .arg(path, Reason(c))})
                  .join(u'\n')
                  .toStdString());
    EXPECT_TRUE(State() == before) << qPrintable(State().title);
    EXPECT_TRUE(form->close());
    const QString pictureChart = ProgramFile(QFileInfo(path).completeBaseName() + ".chart");
    EXPECT_FALSE(QFile::exists(pictureChart));
    EXPECT_FALSE(QFile::exists(pictureChart + QStringLiteral(".bak")));
  }
}

TEST_F(PictureFailureTest, PictureNamedAtStartIsToldAndTheDefaultChartOpens) {
  for (const FileCase& c : PictureCases()) {
    SCOPED_TRACE(c.name);
    CreateForm();
    OpenOwnChart();
    form->FFilename = DefaultChart();
    form->SaveChartState();
    CreateForm();
    const QString path = ProgramFile(QString::fromLatin1(c.name));
    QFile::remove(path);
    if (c.make) ASSERT_TRUE(c.make(path));
    EXPECT_TRUE(qvtest::EndsWithoutAWriter(path, [&] { form->FormShow(path); }));
    EXPECT_EQ(dialogs->errors.join(u'\n').toStdString(),
              QStringLiteral("Не удаётся открыть изображение «%1». %2")
                  .arg(path, Reason(c))
                  .toStdString());
    EXPECT_EQ(form->FFilename, DefaultChart());
    EXPECT_EQ(form->FFirstRowY, 60);
    EXPECT_EQ(form->View().IVBitmap()->Width(), 300);
    EXPECT_EQ(Title(), QStringLiteral("default.chart : Квенливар, 1.3"));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFile::exists(ProgramFile(QFileInfo(path).completeBaseName() + ".chart")));
  }
}

// A chart name that is a FIFO or a socket is told and never read, named at
// start (the default chart opens instead) or chosen in the open dialog (the
// window stays on its chart); the file is left as it is.
TEST_F(PictureFailureTest, ChartThatIsNoRegularFileIsToldAndNeverRead) {
  const QString fifo = ProgramFile(QStringLiteral("c.chart"));
  ASSERT_TRUE(qvtest::MakeFifo(fifo));
  const QString socketPath = ProgramFile(QStringLiteral("s.chart"));
  const qvtest::BoundSocket socket(socketPath);
  ASSERT_TRUE(socket.Exists());
  OpenOwnChart();
  form->FFilename = DefaultChart();
  form->SaveChartState();
  for (const QString& chart : {fifo, socketPath}) {
    SCOPED_TRACE(qPrintable(chart));
    const QString told =
        QStringLiteral("Не удаётся прочитать файл «%1». %2").arg(chart, kNotRegular);
    CreateForm();
    EXPECT_TRUE(qvtest::EndsWithoutAWriter(fifo, [&] { form->FormShow(chart); }));
    EXPECT_EQ(dialogs->errors, QStringList{told});
    EXPECT_EQ(form->FFilename, DefaultChart());
    EXPECT_EQ(form->FFirstRowY, 60);

    OpenOwnChart();
    dialogs->errors.clear();
    const Shown before = State();
    dialogs->openAnswers.push_back(chart);
    EXPECT_TRUE(qvtest::EndsWithoutAWriter(fifo, [&] { form->OpenActionExecute(); }));
    EXPECT_EQ(dialogs->errors, QStringList{told});
    EXPECT_TRUE(State() == before) << qPrintable(State().title);
    EXPECT_TRUE(form->close());
  }
  EXPECT_FALSE(QFileInfo(fifo).isFile());
  EXPECT_FALSE(QFile::exists(fifo + QStringLiteral(".bak")));
}

TEST_F(PictureFailureTest, PasteWhosePictureCannotBeTakenIsToldBeforeAnythingIsAsked) {
  OpenOwnChart();
  const Shown before = State();
  const QByteArray defaultChart = ReadBytes(DefaultChart());
  QGuiApplication::clipboard()->setImage(ChartImage(3000, 2000));
  form->ActionPasteExecute();
  EXPECT_EQ(dialogs->log, QStringList{QStringLiteral(
                              "error:Не удаётся вставить изображение из буфера обмена. %1")
                                          .arg(TooLarge(3000, 2000))});
  EXPECT_TRUE(State() == before);
  // Nothing was written: neither the chart left nor the default chart.
  EXPECT_FALSE(QFile::exists(ProgramFile(QStringLiteral("owl.chart"))));
  EXPECT_EQ(ReadBytes(DefaultChart()), defaultChart);
}

}  // namespace
