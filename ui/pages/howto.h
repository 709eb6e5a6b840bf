#pragma once

#include "ui/form.h"

class howto : public ui::Form
{
    Q_OBJECT

public:
    howto();
};
