/*
 * Builds each text the user sees from a fixed template with QString::arg, filling in file paths,
 * the system's reasons from strerror, and numbers. Every template that takes a path passes it
 * through Expanded first, except UnableToWriteMessage's, so the user sees where a relative path
 * led. Reason texts are built apart from the messages, so one can be nested inside another
 * message, as CannotReadChartMessage and CannotOpenPictureMessage do.
 */
#include "support/messages.h"

#include <QFileInfo>
#include <cstring>

#include <sys/stat.h>

namespace vok {

namespace {

// Makes a relative path absolute from the current directory; an empty path is returned as it is.
QString Expanded(const QString& path) {
  return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

}  // namespace

// ---- The platform's file and settings errors ----------------------------------

QString CannotCreateFileMessage(const QString& path, int error) {
  // Turns errno into the system's wording and uses the same template as the overload that takes a
  // reason.
  return CannotCreateFileMessage(path, SystemErrorText(error));
}

QString CannotCreateFileMessage(const QString& path, const QString& reason) {
  // The two-argument arg fills %1 and %2 in one pass, so a path that itself holds "%2" is not
  // filled in a second time.
  return QStringLiteral("Cannot create file \"%1\". %2").arg(Expanded(path), reason);
}

QString CannotOpenFileMessage(const QString& path, int error) {
  // Unlike CannotCreateFileMessage, this one has no overload for a reason; the reason is the errno
  // text.
  return QStringLiteral("Cannot open file \"%1\". %2").arg(Expanded(path), SystemErrorText(error));
}

QString UnableToWriteMessage(const QString& path) {
  // The path is shown as given, not made absolute.
  return QStringLiteral("Unable to write to %1").arg(path);
}

// ---- Files and memory ------------------------------------------------------------

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString NotRegularFileReason() {
  return QStringLiteral("Это не обычный файл, а канал, сокет или устройство.");
}

QString NotRegularFileMessage(const QString& path) {
  // Nests NotRegularFileReason after the absolute path.
  return QStringLiteral("Не удаётся прочитать файл «%1». %2")
      .arg(Expanded(path), NotRegularFileReason());
}

QString CannotWriteFileMessage(const QString& path, int error) {
  return QStringLiteral("Не удаётся записать файл «%1». %2")
      .arg(Expanded(path), SystemErrorText(error));
}

QString StreamReadErrorMessage() { return QStringLiteral("Ошибка чтения файла."); }
QString StreamWriteErrorMessage() { return QStringLiteral("Ошибка записи файла."); }
QString StreamSeekErrorMessage() { return QStringLiteral("Ошибка перехода по файлу."); }
QString OutOfMemoryMessage() { return QStringLiteral("Недостаточно памяти."); }

QString SpecialFileReason(const QString& path, unsigned mode) {
  QString kind = QStringLiteral("особый файл");
  // A mode holds one file type, so at most one test matches; any other type, such as a directory,
  // keeps the general wording set above.
  if (S_ISCHR(mode) || S_ISBLK(mode)) kind = QStringLiteral("устройство");
  if (S_ISFIFO(mode)) kind = QStringLiteral("именованный канал");
  if (S_ISSOCK(mode)) kind = QStringLiteral("сокет");
  if (S_ISLNK(mode)) kind = QStringLiteral("символическая ссылка");
  return QStringLiteral("«%1» — %2, а не обычный файл.").arg(Expanded(path), kind);
}

// ---- Reading a chart ---------------------------------------------------------------

QString CannotReadChartMessage(const QString& path, const QString& reason) {
  // The reason sits between two sentences of the template, so each chart reason text in this
  // section ends with its own full stop.
  return QStringLiteral(
             "Не удаётся прочитать файл «%1». %2 При записи схемы этот файл будет сохранён "
             "рядом как копия .bak.")
      .arg(Expanded(path), reason);
}

QString ChartCutInHeaderMessage() {
  return QStringLiteral("Схема обрывается внутри своего заголовка.");
}
QString NotAChartMessage() {
  return QStringLiteral("Файл не является схемой, или схема повреждена.");
}
QString NoViewStateMessage() {
  return QStringLiteral("Данные схемы после её заголовка отсутствуют или повреждены.");
}
QString PictureDamagedMessage() { return QStringLiteral("Данные изображения схемы повреждены."); }
QString SelectionDamagedMessage() { return QStringLiteral("Данные выделения схемы повреждены."); }
QString LayersDamagedMessage() { return QStringLiteral("Данные слоёв схемы повреждены."); }
QString ViewStateDamagedMessage() {
  return QStringLiteral("Настройки просмотра схемы повреждены.");
}
QString EndsBeforePictureMessage() {
  return QStringLiteral("Схема обрывается раньше данных изображения.");
}
QString PictureNotHeldMessage() {
  return QStringLiteral(
      "Изображение схемы не удаётся открыть: оно не помещается в памяти или хранится в формате "
      "пикселей, который нельзя показать.");
}
QString UnreadableFormatMessage() {
  return QStringLiteral("Изображения схемы хранятся в формате, который не удаётся прочитать.");
}

// ---- Opening a picture ---------------------------------------------------------------

QString CannotOpenPictureMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Не удаётся открыть изображение «%1». %2").arg(Expanded(path), reason);
}
QString CannotPasteMessage(const QString& reason) {
  // There is no path here, only the reason to fill in.
  return QStringLiteral("Не удаётся вставить изображение из буфера обмена. %1").arg(reason);
}
QString UnreadablePictureKindMessage() {
  return QStringLiteral("Файлы этого вида программа не читает.");
}
QString PictureDataDamagedMessage() {
  return QStringLiteral("Данные изображения повреждены или обрываются раньше конца.");
}
QString PictureOverMemoryMessage(int64_t width, int64_t height) {
  // Each arg call fills the lowest placeholder left: width goes to %1, then height to %2, both as
  // decimal integers.
  return QStringLiteral(
             "Изображение размером %1 × %2 пикселей слишком велико для памяти этого компьютера.")
      .arg(width)
      .arg(height);
}

// ---- Writing a chart -----------------------------------------------------------------

QString PictureTooLargeMessage() {
  return QStringLiteral("Изображение слишком велико для файла схемы.");
}
// The reason follows a colon rather than a full stop, quoted as the PNG writer words it.
QString CannotWritePngMessage(const QString& reason) {
  return QStringLiteral("Не удаётся записать изображение в формате PNG: %1").arg(reason);
}
QString UnknownPictureFormatMessage(int format) {
  // The format is shown as a bare integer, with no name for it.
  return QStringLiteral("Изображения нельзя сохранить в формате %1.").arg(format);
}

// ---- Questions and notices of the main window ----------------------------------------

QString ChartNameInputCaption() { return QStringLiteral("Имя файла схемы"); }
QString ChartNameInputPrompt() { return QStringLiteral("Где сохранить схему"); }
QString ConfirmationCaption() { return QStringLiteral("Подтверждение"); }
QString PasteConfirmationMessage() {
  return QStringLiteral("Текущая схема будет потеряна. Продолжить?");
}
QString CloseWithoutSavingQuestion() {
  return QStringLiteral("Схему не удалось сохранить. Закрыть программу без сохранения?");
}
QString NewVersionCaption() { return QStringLiteral("Новая версия"); }
QString NewVersionMessage(const QString& version) {
  // The version is appended by concatenation rather than through a placeholder, so it follows the
  // text exactly as passed.
  return QStringLiteral("Доступна новая версия программы ") + version;
}
QString ProgramSiteLinkText() { return QStringLiteral("Перейти на сайт программы..."); }
QString DoNotShowAgainText() { return QStringLiteral("Больше не показывать это сообщение"); }

// ---- Settings values -----------------------------------------------------------------

QString InvalidDateTimeMessage(double value) {
  // The double goes through arg's default number formatting, not through IniDateTimeText.
  return QStringLiteral("Недопустимое значение даты и времени: %1").arg(value);
}

// ---- HTTP requests ---------------------------------------------------------------------

QString RefererLineBreakMessage() {
  return QStringLiteral("Адрес ссылающейся страницы не может содержать перевод строки");
}
QString ExtraHeaderLineBreakMessage() {
  return QStringLiteral("Дополнительная строка заголовка не может содержать перевод строки");
}
QString ExtraHeaderWithoutNameMessage(const QString& line) {
  // The whole line is quoted in the message.
  return QStringLiteral("В дополнительной строке заголовка «%1» нет имени и двоеточия").arg(line);
}
QString AnswerHeaderTooLargeMessage(qsizetype limit) {
  return QStringLiteral("Заголовок ответа длиннее %1 байт").arg(limit);
}
QString AnswerBodyTooLargeMessage(qsizetype limit) {
  return QStringLiteral("Тело ответа длиннее %1 байт").arg(limit);
}
QString DecodedBodyTooLargeMessage(qsizetype limit) {
  // http_body raises this one both when an inflated stage and when a reassembled chunked body
  // would pass the limit.
  return QStringLiteral("Распакованное тело ответа длиннее %1 байт").arg(limit);
}
QString ContentLengthNotNumberMessage() {
  return QStringLiteral("Длина ответа (Content-Length) не является числом");
}
// This text and the next two are what http_body throws with EclSocketError for damaged compressed
// data, damaged chunk framing, and a first line that is no HTTP status line.
QString CompressedBodyDamagedMessage() { return QStringLiteral("Сжатое тело ответа повреждено"); }
QString ChunkedBodyDamagedMessage() {
  return QStringLiteral("Тело ответа, переданное частями, повреждено");
}
QString NoHttpAnswerMessage() { return QStringLiteral("Ответ сервера не является ответом HTTP"); }
QString RequestCancelledMessage() {
  return QStringLiteral("Запрос прерван до того, как пришёл весь ответ");
}
QString ConnectionTimedOutMessage(int timeoutMs) {
  // The time-out is shown in milliseconds, as passed.
  return QStringLiteral("Время ожидания истекло (нет ответа за %1 мс)").arg(timeoutMs);
}
QString HostNotFoundMessage(const QString& host) {
  // The host is quoted as given, not in its ASCII form.
  return QStringLiteral("Адрес сервера %1 не найден").arg(host);
}
QString ConnectionClosedEarlyMessage() {
  return QStringLiteral("Соединение закрылось, прежде чем ответ пришёл целиком");
}
QString RedirectWithoutAddressMessage(const QString& statusLine) {
  // The status line is quoted inside parentheses, as it is in TooManyRedirectsMessage.
  return QStringLiteral("Перенаправление без пригодного адреса (%1)").arg(statusLine);
}
QString TooManyRedirectsMessage(const QString& statusLine) {
  return QStringLiteral("Слишком много перенаправлений (%1)").arg(statusLine);
}

}  // namespace vok
