#pragma once
// The texts of every message the program composes, in one place: errors,
// questions, input boxes and notices (the windows' menus, buttons and
// titles stay with the windows). The program's own texts are Russian like
// the rest of its interface; the file
// and settings errors keep the platform's wording ("Cannot create file ...",
// "Cannot open file ...", "Unable to write to ..."). The system's reason
// for a failure is quoted as the system gives it.

#include <QString>

#include <cstdint>

namespace vok {

// ---- The platform's file and settings errors ----------------------------------
// "Cannot create file "%s". %s" and "Cannot open file "%s". %s": the path
// made absolute and the system's reason for errno `error`.
QString CannotCreateFileMessage(const QString& path, int error);
// The same with a reason of the program's own.
QString CannotCreateFileMessage(const QString& path, const QString& reason);
QString CannotOpenFileMessage(const QString& path, int error);
// "Unable to write to %s": a settings file the system did not let us write.
QString UnableToWriteMessage(const QString& path);

// ---- Files and memory ------------------------------------------------------------
// The system's reason for errno `error`, as the system words it.
QString SystemErrorText(int error);
// Why a FIFO, socket or device is not read.
QString NotRegularFileReason();
// "Не удаётся прочитать файл «...». " and the reason above: a file named
// for reading that is no regular file.
QString NotRegularFileMessage(const QString& path);
// A file that could not be written whole: the path made absolute and the
// system's reason for errno `error`.
QString CannotWriteFileMessage(const QString& path, int error);
QString StreamReadErrorMessage();
QString StreamWriteErrorMessage();
QString StreamSeekErrorMessage();
QString OutOfMemoryMessage();
// Why `path`, of the file type in `mode` (st_mode), is not replaced by a
// file: it is a device, a FIFO, a socket or a link, not a regular file.
QString SpecialFileReason(const QString& path, unsigned mode);

// ---- Reading a chart ---------------------------------------------------------------
// A chart that cannot be read: its file, why (one of the texts below), and
// that the file is kept aside when the chart is written.
QString CannotReadChartMessage(const QString& path, const QString& reason);
// A file that ends before its chart header is whole.
QString ChartCutInHeaderMessage();
QString NotAChartMessage();
QString NoViewStateMessage();
QString PictureDamagedMessage();
QString SelectionDamagedMessage();
QString LayersDamagedMessage();
QString ViewStateDamagedMessage();
// A view state whose stream ends before its layers block.
QString EndsBeforePictureMessage();
// A picture too large for the memory or in a pixel format that cannot be shown.
QString PictureNotHeldMessage();
QString UnreadableFormatMessage();

// ---- Opening a picture ---------------------------------------------------------------
// A picture file that cannot be opened: its file, and why (one of the texts
// below, the system's reason or NotRegularFileReason()).
QString CannotOpenPictureMessage(const QString& path, const QString& reason);
// A paste whose picture cannot be taken, and why.
QString CannotPasteMessage(const QString& reason);
QString UnreadablePictureKindMessage();
QString PictureDataDamagedMessage();
// A width x height picture that does not fit the memory pictures may take.
QString PictureOverMemoryMessage(int64_t width, int64_t height);

// ---- Writing a chart -----------------------------------------------------------------
QString PictureTooLargeMessage();
// `reason`: what the PNG writer gave.
QString CannotWritePngMessage(const QString& reason);
QString UnknownPictureFormatMessage(int format);

// ---- Questions and notices of the main window ----------------------------------------
// The input box that asks where a picture's new chart goes.
QString ChartNameInputCaption();
QString ChartNameInputPrompt();
// The confirmation before a paste replaces the chart, and its box's caption.
QString ConfirmationCaption();
QString PasteConfirmationMessage();
// After a chart write failed at close.
QString CloseWithoutSavingQuestion();
// The new-version notice: its caption, its text for the version `version`
// as the version file names it, its link and its check box.
QString NewVersionCaption();
QString NewVersionMessage(const QString& version);
QString ProgramSiteLinkText();
QString DoNotShowAgainText();

// ---- Settings values -----------------------------------------------------------------
QString InvalidDateTimeMessage(double value);

// ---- HTTP requests ---------------------------------------------------------------------
// A referer or an extra header line given with a line break.
QString RefererLineBreakMessage();
QString ExtraHeaderLineBreakMessage();
QString ExtraHeaderWithoutNameMessage(const QString& line);
QString AnswerHeaderTooLargeMessage(qsizetype limit);
QString AnswerBodyTooLargeMessage(qsizetype limit);
QString DecodedBodyTooLargeMessage(qsizetype limit);
QString ContentLengthNotNumberMessage();
QString CompressedBodyDamagedMessage();
QString ChunkedBodyDamagedMessage();
QString NoHttpAnswerMessage();
// A request whose event loop was ended (the program quitting) before the
// answer was whole.
QString RequestCancelledMessage();
QString ConnectionTimedOutMessage(int timeoutMs);
// No address is known for the host's name.
QString HostNotFoundMessage(const QString& host);
QString ConnectionClosedEarlyMessage();
// `statusLine`: the answer's status line.
QString RedirectWithoutAddressMessage(const QString& statusLine);
QString TooManyRedirectsMessage(const QString& statusLine);

}  // namespace vok
