// Compiled with the core's include path by a test that expects it to fail.
#include <QtWidgets/QWidget>
int main() { return 0; }
