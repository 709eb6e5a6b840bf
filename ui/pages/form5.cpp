#include "ui/pages/form5.h"

Form5::Form5() : ui::Form(QStringLiteral("Form5"))
{
    setWindowTitle(QStringLiteral("Please choose your language"));
}
