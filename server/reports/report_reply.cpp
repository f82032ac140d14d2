/*
 * The RTF is written from RichMemo1 after the transfer, so reply and preview match.
 */
#include "report_reply.h"

#include "bequille.h"
#include "kestrune_console.h"
#include "rtf_writer.h"

std::string TransferBequilleToReply(TBequille& Bequille, TKestruneConsole& Console) {
    Bequille.TransferBequilleToRichMemo(Console.RichMemo1);
    Console.Changed();
    return DocumentToRtf(Console.RichMemo1);
}
