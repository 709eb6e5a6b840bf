#pragma once

#include "ui/form.h"

class Form7 : public ui::Form
{
    Q_OBJECT

public:
    Form7();
};
