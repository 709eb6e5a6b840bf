#pragma once

#include "ui/form.h"

class Form6 : public ui::Form
{
    Q_OBJECT

public:
    Form6();
};
