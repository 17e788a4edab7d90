/*
 * Help menu commands. Each opens a local help page, a mail draft to the support address or a web
 * page through the shell; About shows its dialog modally.
 */
#include "app/Unit1.h"

#include "app/BuyUnit.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"

namespace {

const QString kSupportAddress = QStringLiteral("support@quenvar.com");
const QString kProductName = QStringLiteral("Pelorin");
const QString kProductPage = QStringLiteral("https://www.quenvar.com/pelorin/");
const QString kMakerHomePage = QStringLiteral("https://www.quenvar.com/");

} // namespace

void TForm1::Help2Click()
{
    ShellOpen(TApplication::ProgramFolder() + QStringLiteral("/Help/index.htm"));
}

void TForm1::SubmitQuestion1Click()
{
    // The product name becomes the mail's subject.
    ShellOpen(QStringLiteral("mailto:") + kSupportAddress + QStringLiteral("?subject=") + kProductName);
}

void TForm1::HomePage1Click()
{
    ShellOpen(kProductPage);
}

void TForm1::OtherProducts1Click()
{
    ShellOpen(kMakerHomePage);
}

void TForm1::About1Click()
{
    BuyForm->exec();
}
