// The program palvine: started with a selvodp: link it asks for consent to set
// up the network profile; without one it lists the stored profiles; a later
// start hands its link to the running window and ends.
#include "startup.h"

int main(int argc, char** argv) { return runApplication(argc, argv); }
