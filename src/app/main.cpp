#include "QuelvoxApp.h"

int main(int argc, char* argv[]) {
    return QuelvoxApp::run(argc, argv);
}
