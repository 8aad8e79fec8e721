#pragma once

#include "features/chat/scanner/object_recognition_result.h"
#include "features/chat/scanner/scanner_texts.h"

#include "platform/scope_follower.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QGridLayout;

// The details of one recognition: the photo, the title, the summary and a row per detail
// the result holds, with a button to scan another object.
class ObjectRecognitionDetailsSheet : public QWidget
{
    Q_OBJECT

public:
    using DetailRow = QPair<QString, QStringList>;

    // onScanAnother runs for the bottom button; the close button does the same.
    ObjectRecognitionDetailsSheet(ObjectRecognitionResult result,
                                  QByteArray imageBytes,
                                  std::function<void()> onScanAnother,
                                  QWidget *parent = nullptr);

    // The rows shown, in order: only details that are present or not empty.
    static QList<DetailRow> detailRows(const ObjectRecognitionResult &result,
                                       const ScannerTexts &texts);
    static QString joinedValues(const QStringList &values);

    QSize sizeHint() const override { return {560, 640}; }

private:
    void refresh();

    ObjectRecognitionResult m_result;
    QByteArray m_imageBytes;
    std::function<void()> m_onScanAnother;
    QLabel *m_header = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_rows = nullptr;
    QGridLayout *m_rowsLayout = nullptr;
    QPushButton *m_scanAnother = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
