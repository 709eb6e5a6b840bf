#pragma once

#include "ui/form.h"

class Form5 : public ui::Form
{
    Q_OBJECT

public:
    Form5();
};
