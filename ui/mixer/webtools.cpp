#include "ui/mixer/webtools.h"

void attachWebTools(Form1 *)
{
}
