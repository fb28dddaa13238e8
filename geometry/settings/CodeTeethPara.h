#pragma once
// The code-teeth parameters: how many teeth mark a size number on the edge of a closed curve
// and how each tooth is shaped. The tool window keeps one record (saved in the program
// folder's "KRVParameters/CodeTeethPara.ini", each key named after its field) and copies it
// by value into the curve that gets the teeth. All sizes are millimetres.

struct CodeTeethPara {
    int codeNum = 0;            // the number to encode (the dialog offers 1 to 50)
    bool dir = false;           // set: teeth on the left of increasing vertex order (inner side)
    bool half = false;          // add the half mark after the other teeth
    int teeth_width = 0;        // tooth width along the outline
    int teeth_height = 0;       // tooth height across the outline
    int teeth_gap = 0;          // gap between consecutive teeth
    int teeth_gap_half = 0;     // gap with the half mark; it only caps the half mark's corner radius
    bool round = false;         // round the tooth corners
    double rould_r = 0.0;       // corner radius
    int m_iFileWriteOKVar = 0;  // the file's write-complete marker; the teeth do not use it

    // The parameter file (sections "CodeTeethPara" and "KRVCodeTeethPara"). These belong to the
    // camera and parameter-file code, which defines them; the curve only copies the record.
    // Load leaves the record as it is when the file cannot be read; missing keys read as 0.
    void Load(const char* path);
    // Writes the record, marker set, as the whole new file.
    // False when the file was not written; the failure is logged and shown.
    bool Save(const char* path);
};
