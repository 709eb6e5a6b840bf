#include "ui/pages/form3.h"

Form3::Form3() : ui::Form(QStringLiteral("Form3"))
{
    setWindowTitle(QStringLiteral("Colors and  colorsystems"));
}
