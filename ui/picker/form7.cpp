#include "ui/picker/form7.h"

Form7::Form7() : ui::Form(QStringLiteral("Form7"))
{
    setWindowTitle(QStringLiteral("Insert background image"));
}
