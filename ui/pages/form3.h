#pragma once

#include "ui/form.h"

class Form3 : public ui::Form
{
    Q_OBJECT

public:
    Form3();
};
