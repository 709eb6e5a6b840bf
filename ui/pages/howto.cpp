#include "ui/pages/howto.h"

howto::howto() : ui::Form(QStringLiteral("howto"))
{
    setWindowTitle(QStringLiteral("How to use the Tintorama"));
}
