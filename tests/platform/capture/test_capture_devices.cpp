#include "platform/capture/CaptureTestSupport.h"
int main() { return 0; }
