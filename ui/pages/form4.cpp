#include "ui/pages/form4.h"

Form4::Form4() : ui::Form(QStringLiteral("Form4"))
{
    setWindowTitle(QStringLiteral("Bruk / Koder for WWW"));
}
