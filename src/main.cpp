#include "app/QuelvoxApp.h"

int main(int argc, char* argv[]) {
    return QuelvoxApp::run(argc, argv);
}
