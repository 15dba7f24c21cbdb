// The program that holds the test programs' precompiled headers: it is built and never run.
int main() {
    return 0;
}
