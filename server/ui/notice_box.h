#pragma once
// The one box of errors and notices: opened by the first message, added to by the next ones while
// it stays open, never holding the event loop (one workstation's bad request must not freeze the
// server for the others until someone clicks).
#include <QMessageBox>
#include <QPointer>
#include <string>

#include "operator_notices.h"

class TNoticeBox {
public:
    TNoticeBox() = default;
    ~TNoticeBox();
    TNoticeBox(const TNoticeBox&) = delete;
    TNoticeBox& operator=(const TNoticeBox&) = delete;

    // The messenger's notifier: Kind is "Error" or "Show".
    void Notify(const std::string& Kind, const std::string& Text);
    // The open box, or null.
    QMessageBox* Box() const { return fBox; }

private:
    TOperatorNotices fNotices;
    QPointer<QMessageBox> fBox;
};
