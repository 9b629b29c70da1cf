// console-script: runs console operations from a file on the headless host.
int main() { return 0; }
