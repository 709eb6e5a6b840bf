#include "ui/pages/form6.h"

Form6::Form6() : ui::Form(QStringLiteral("Form6"))
{
    setWindowTitle(QStringLiteral("Usage / HTML tags"));
}
