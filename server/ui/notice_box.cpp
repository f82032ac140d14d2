#include "notice_box.h"

#include "ui_text.h"

TNoticeBox::~TNoticeBox() {
    delete fBox.data();
}

void TNoticeBox::Notify(const std::string& Kind, const std::string& Text) {
    fNotices.Add(Kind, Text);
    if (!fBox) {
        fBox = new QMessageBox(QMessageBox::Information, "Kestrune Server", "", QMessageBox::Ok);
        fBox->setAttribute(Qt::WA_DeleteOnClose);
        fBox->setModal(false);
        // Errors quote requests and the ledger: Qt would otherwise guess markup in them and draw it.
        fBox->setTextFormat(Qt::PlainText);
        QObject::connect(fBox, &QMessageBox::finished, fBox, [this] { fNotices.Clear(); });
    }
    fBox->setIcon(fNotices.HasError() ? QMessageBox::Critical : QMessageBox::Information);
    fBox->setText(ToQString(fNotices.Text()));
    fBox->show();
}
