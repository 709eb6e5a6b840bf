#pragma once

#include "ui/form.h"

class Form4 : public ui::Form
{
    Q_OBJECT

public:
    Form4();
};
